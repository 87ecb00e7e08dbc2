#pragma once

// What the harnesses share: a property check that stops the run, a reader of
// the fuzzer's bytes, and the stream helpers they build inputs with.

#include "core/serialization/CMemDataObject.h"
#include "core/serialization/IMessageLog.h"
#include "core/serialization/IReadDataStream.h"
#include "tests/math/MathTestStreams.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A property every input must keep; a break stops the run like a sanitizer
// report, so that both campaigns and replays report it.
#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

namespace VelkFuzz {

// Takes the fuzzer's bytes piece by piece; past the end everything reads as
// empty or 0.
class CInput
{
public:
    CInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // Text up to the next NUL (the NUL is consumed) or to the end.
    std::string Text()
    {
        std::string text;
        while (m_pos < m_size && m_data[m_pos] != 0)
            text.push_back(char(m_data[m_pos++]));
        if (m_pos < m_size)
            ++m_pos;
        return text;
    }
    std::string Rest()
    {
        std::string rest(reinterpret_cast<const char*>(m_data) + m_pos, m_size - m_pos);
        m_pos = m_size;
        return rest;
    }
    const uint8_t* Here() const { return m_data + m_pos; }
    size_t Left() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A "VkMm" block's bytes, or empty when it cannot be exported.
inline std::vector<uint8_t> ExportBlock(const Velk::Serialization::CMemDataObject& object)
{
    std::vector<uint8_t> block(size_t(object.GetBinarySize()));
    unsigned size = unsigned(block.size());
    if (!object.ExportBinary(block.data(), &size))
        return {};
    block.resize(size);
    return block;
}

// Imports the rest of the input as a "VkMm" block (with the given context) and
// hands it to read as it is, or as a partial stream; false when it does not import.
template <class Read>
bool ReadBlock(CInput& input, bool partial, const Velk::Containers::IConstNamedAttributes* context, Read&& read)
{
    Velk::Serialization::CMemDataObject block(context);
    unsigned consumed = unsigned(input.Left());
    if (!block.ImportBinary(input.Here(), &consumed))
        return false;
    if (partial)
        read(VelkMathTest::CIncrementalView(block));
    else
        read(block);
    return true;
}

// Whether libxml2 reads the text as a well-formed XML 1.0 document, without recovery.
bool IsWellFormedXml(const std::string& text);

// Whether libxml2 reads the text without a single error or warning, and its
// document type declaration holds nothing a reader of content refuses by
// design: no external subset or entity, no parameter entity, no attribute
// list declared after an entity (whose defaults could refer to it).
bool IsPlainXml(const std::string& text);

// Whether two memory data objects hold the same names with the same values, as
// readers see them: numbers by value (NaN equal to NaN), a string without text
// equal to an empty one, nested objects alike.
bool SameValues(const Velk::Serialization::CMemDataObject& a, const Velk::Serialization::CMemDataObject& b);

// Loads every module (".so") under the folder for the rest of the process:
// libFuzzer keeps reading the coverage counters of a module after the host
// closes it, which must not unmap them.
void PinModules(const std::string& folder);

// From the first call on, a failed internal check of the script library
// stops the run like a sanitizer report. The library tells such a check on
// the standard error ("AngelScript: internal check failed: ...") and goes
// on, so the standard error's stream is watched for that line.
void StopOnScriptLibraryFailedChecks();

// Whether two doubles are the same value, NaN equal to NaN.
inline bool SameNumber(double a, double b)
{
    return a == b || (a != a && b != b);
}

} // namespace VelkFuzz

namespace VelkFuzz {

// The differential oracle: a harness whose inputs are programs runs each on
// our script library (in this process) and on the library as Debian ships it
// (fuzz/shipped/, a child process of the same harness built against it), and
// compares what each run tells (its outcome, a text of lines).
//
// An outcome's lines: "=..." must be the same on both libraries always (a
// compile's verdict and its messages' lines); "~..." says the run depended on
// timing, threads or memory accounts, and then only the "=" lines are
// compared; "#..." lines are keys (how often the program's callbacks ran):
// when they differ only the "=" lines are compared; every other line must be
// the same when neither run has a "~" line and the keys are the same. With `compare` false an outcome leaves out what costs work only a
// comparison needs.
using OutcomeOf = std::string (*)(const uint8_t* data, size_t size, bool compare);

// The harness's input function under the oracle. Without VELK_FUZZ_SHIPPED
// (the path of the shipped side's program) it only runs the input on ours.
// Otherwise it asks the shipped side first, then runs ours; an outcome that
// differs (on both libraries the same again when repeated) stops the run as
// a broken property, after writing the input and both outcomes to
// differ-<hash> and differ-<hash>.txt (VELK_FUZZ_ORACLE_DIFF=log: only
// written; the run goes on). Counts of programs, failed builds and of the
// shipped side's crashes and hangs are written to VELK_FUZZ_ORACLE_STATS
// (a folder; one file per process) and told on the standard error now and then.
int RunDifferential(const uint8_t* data, size_t size, OutcomeOf outcome);

// The shipped side's main: with files, prints each one's outcome (a replay
// to compare by hand); without, answers the inputs the oracle sends.
int OracleChildMain(int argc, char** argv, OutcomeOf outcome);

// Whether this process is the shipped side.
bool IsShippedSide();

// A script engine's log reduced to what the oracle compares: each line's
// kind and position (an exception's text too), "=" lines while `building`,
// "~" lines for what depends on timing, threads or memory accounts.
class COutcomeLog : public Velk::Core::IMessageLog
{
public:
    void Log(int type, const char* text, int level) override;

    std::string outcome;
    bool building = false;
};

// Marks an outcome whose run left an array's growth unmade (ContainerGuard.h):
// the two libraries' arrays differ by design from there on, so the oracle
// compares such runs' builds only.
void NoteGrowthsLeftUnmade(COutcomeLog& log, bool unmade);

} // namespace VelkFuzz

// A differential harness's entry for its `outcome` function: the shipped
// side's child program, or libFuzzer's entry on ours.
#ifdef VELK_FUZZ_SHIPPED_SIDE
#define VELK_FUZZ_DIFFERENTIAL_ENTRY(outcome)                                                                       \
    int main(int argc, char** argv) { return VelkFuzz::OracleChildMain(argc, argv, &outcome); }
#else
#define VELK_FUZZ_DIFFERENTIAL_ENTRY(outcome)                                                                       \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                                       \
    {                                                                                                               \
        return VelkFuzz::RunDifferential(data, size, &outcome);                                                     \
    }
#endif
