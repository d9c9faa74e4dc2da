// Feeds arbitrary bytes to the stored rich text reader: the RTF reader on its own, the code-metadata group
// against the text read, and the whole decode with normalisation. None may crash, hang or break the
// reader's promises (a successful read stays within the input's size; restoring never changes the plain
// string).
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RtfReader.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

// The script engine keeps process-lifetime allocations that the leak checker reports at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjavascriptcoregtk\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_rich_text_reader";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    const auto read = varnik::RtfReader::read(bytes);
    if (read.ok()) {
        if (read->length() > bytes.size())
            std::abort();
        // Only the two always-known languages: the highlighter is not needed to exercise the group parser.
        const QList<varnik::CodeSyntax::Language> languages{
            {QStringLiteral("auto"), QStringLiteral("Automatic")},
            {QStringLiteral("plaintext"), QStringLiteral("Plain Text")}};
        const auto restored = varnik::CodeSyntax::restoringMetadata(bytes, *read, languages);
        if (restored.string() != read->string())
            std::abort();
    }

    // The group parser on text it might match: the input after a marker, checked against an empty text.
    QByteArray grouped = "{\\rtf1 x" + varnik::CodeSyntax::marker() + bytes + "}}";
    (void)varnik::CodeSyntax::restoringMetadata(
        grouped, varnik::AttributedString(QStringLiteral("x")),
        {{QStringLiteral("plaintext"), QStringLiteral("Plain Text")}});

    // Whole decode with normalisation (tables, fonts, code highlighting); small inputs keep runs fast.
    if (size < 1024) {
        const auto decoded = varnik::RichTextSerializer::decode(bytes);
        if (decoded.ok() && decoded->length() > bytes.size())
            std::abort();
    }
    return 0;
}
