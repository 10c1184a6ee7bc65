// A document as the release notes and the licence viewer read it: as rich text into a document, and
// through the loader that tells rich text from plain text.
#include "fuzzsupport.h"

#include "extensions/updates/rtfreader.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::setUp();
    const QByteArray input = fuzzing::bytes(data, size);
    QTextDocument doc;
    updates::readRtf(input, doc);
    // every character shown comes from at least one byte: nothing is repeated or made up
    FUZZ_CHECK(doc.toPlainText().size() <= input.size());
    QTextDocument loaded;
    updates::loadTextBytes(input, loaded);
    fuzzing::forgetBoxes();
    return 0;
}
