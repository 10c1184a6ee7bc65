#!/usr/bin/env bash
# Runs CTest on a small project of every kind of case and checks that scripts/count-results counts
# them as CTest judges them: a missing program or a failed fixture is a failure, a skip is a skip.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
count=$here/../../scripts/count-results
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.20)
project(cases NONE)
enable_testing()
add_test(NAME passes COMMAND true)
add_test(NAME fails COMMAND false)
add_test(NAME program_missing COMMAND /nonexistent/test_program)
add_test(NAME skips_by_code COMMAND sh -c "exit 77")
set_tests_properties(skips_by_code PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME skips_by_text COMMAND sh -c "echo SKIPPED-HERE")
set_tests_properties(skips_by_text PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED-HERE")
add_test(NAME disabled COMMAND true)
set_tests_properties(disabled PROPERTIES DISABLED TRUE)
add_test(NAME setup_fails COMMAND false)
set_tests_properties(setup_fails PROPERTIES FIXTURES_SETUP fx)
add_test(NAME needs_setup COMMAND true)
set_tests_properties(needs_setup PROPERTIES FIXTURES_REQUIRED fx)
CM
cmake -S "$work" -B "$work/b" >/dev/null
(cd "$work/b" && ctest --output-junit "$work/r.xml" >/dev/null 2>&1) || true
got=$("$count" "$work/r.xml" || true)
want="1 passed, 4 failed, 3 skipped"
[ "$got" = "$want" ] || { echo "counted '$got', CTest judged '$want'"; exit 1; }
# no results file: no count, and a failure
if out=$("$count" "$work/none.xml" 2>/dev/null); then echo "a missing results file passed"; exit 1; fi
[ -z "$out" ] || { echo "a missing results file was counted: $out"; exit 1; }
echo "count-results agrees with CTest"
