#pragma once
#include "runtime/basLibCommon.h"

#include <exception>
#include <string>

namespace basLibCommon {

// A run-time error raised to the caller with its number, source and description. An event handler
// catches it, puts its record into gErr and reports it.
class RaisedError : public std::exception {
public:
    explicit RaisedError(RuntimeError error);
    const RuntimeError &error() const { return m_error; }
    long number() const { return m_error.Number; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    RuntimeError m_error;
    std::string m_what;
};

[[noreturn]] void RaiseError(long number, const QString &source, const QString &description);

// The error number that a class makes of a code: the bits of the object-error base (hexadecimal
// 80040000) set, as a signed 32-bit value.
long ObjectErrorNumber(long code);

// The program's name as error sources give it: the executable's name without its extension.
QString ProgramName();
}
