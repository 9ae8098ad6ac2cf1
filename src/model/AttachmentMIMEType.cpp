/*
 * Sorts file extensions into fixed sets and turns a file name into a media type. The name is cut
 * down to its lower-cased extension, which is then tried against the platform, a built-in table
 * and the text set in that order, with application/octet-stream as the answer when nothing fits.
 * The sets and the table are built on first use and returned by const reference, so callers share
 * one copy of each.
 */
#include "model/AttachmentMIMEType.h"

#include <QHash>
#include <QMimeDatabase>

namespace tarnwick::AttachmentMIMEType {
namespace {

const QString octetStream = QStringLiteral("application/octet-stream");

// Each word must be null-terminated, because fromUtf16 is called without a length; a word given
// twice is kept once.
QSet<QString> setOf(std::initializer_list<const char16_t*> words)
{
    QSet<QString> set;
    for (const char16_t* word : words)
        set.insert(QString::fromUtf16(word));
    return set;
}

// Consulted only after the platform lookup has failed, so an entry here does not override a type
// the platform knows.
const QHash<QString, QString>& fallbackMIMETypes()
{
    static const QHash<QString, QString> table {
        {QStringLiteral("md"), QStringLiteral("text/markdown")},
        {QStringLiteral("markdown"), QStringLiteral("text/markdown")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("tsv"), QStringLiteral("text/tab-separated-values")},
        {QStringLiteral("json"), QStringLiteral("application/json")},
        {QStringLiteral("json5"), QStringLiteral("application/json5")},
        {QStringLiteral("xml"), QStringLiteral("text/xml")},
        {QStringLiteral("yaml"), QStringLiteral("application/yaml")},
        {QStringLiteral("yml"), QStringLiteral("application/yaml")},
        {QStringLiteral("toml"), QStringLiteral("application/toml")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("docx"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("pptx"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("ppt"), QStringLiteral("application/vnd.ms-powerpoint")},
        {QStringLiteral("rtf"), QStringLiteral("application/rtf")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("swift"), QStringLiteral("text/x-swift")},
    };
    return table;
}

} // namespace

const QSet<QString>& imageExtensions()
{
    static const QSet<QString> set = setOf({u"png", u"jpg", u"jpeg", u"webp", u"gif"});
    return set;
}

const QSet<QString>& documentExtensions()
{
    static const QSet<QString> set = setOf({u"pdf", u"doc", u"docx", u"dot", u"odt", u"rtf", u"pages"});
    return set;
}

const QSet<QString>& presentationExtensions()
{
    static const QSet<QString> set = setOf({u"pot", u"ppa", u"pps", u"ppt", u"pptx", u"pwz", u"wiz", u"key"});
    return set;
}

const QSet<QString>& spreadsheetExtensions()
{
    static const QSet<QString> set
        = setOf({u"xla", u"xlb", u"xlc", u"xlm", u"xls", u"xlsx", u"xlt", u"xlw", u"csv", u"tsv", u"iif"});
    return set;
}

const QSet<QString>& textFileExtensions()
{
    static const QSet<QString> set
        = setOf({u"asm", u"bat", u"c", u"cc", u"conf", u"cpp", u"css", u"cxx", u"def", u"dic", u"eml", u"h", u"hh",
            u"htm", u"html", u"ics", u"ifb", u"in", u"js", u"json", u"ksh", u"list", u"log", u"markdown", u"md", u"mht",
            u"mhtml", u"mime", u"mjs", u"nws", u"pl", u"py", u"rst", u"s", u"sql", u"srt", u"text", u"txt", u"vcf",
            u"vtt", u"xml", u"ts", u"tsx", u"jsx", u"go", u"rs", u"swift", u"kt", u"java", u"rb", u"php", u"sh",
            u"bash", u"zsh", u"yaml", u"yml", u"toml", u"ini", u"properties", u"graphql", u"json5", u"ndjson", u"diff",
            u"patch", u"cmake", u"dockerfile", u"gradle", u"scss", u"sass", u"less", u"hcl", u"tf", u"lua", u"r", u"jl",
            u"scala", u"cs", u"m", u"mm", u"erl", u"ex", u"hs", u"clj", u"groovy", u"dart", u"awk", u"astro"});
    return set;
}

const QSet<QString>& supportedInputFileExtensions()
{
    // QSet's + is a union, so an extension added to any of the four sets is supported here without
    // further change.
    static const QSet<QString> set
        = documentExtensions() + presentationExtensions() + spreadsheetExtensions() + textFileExtensions();
    return set;
}

QString pathExtension(const QString& filename)
{
    // Without a slash lastIndexOf gives -1, so the slice starts at 0 and keeps the whole name.
    // Cutting the folders off first keeps the dot in "v1.2/README" from being taken for the start
    // of an extension.
    const QStringView name = QStringView(filename).sliced(filename.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // -1 means no dot and 0 a leading one. "archive.tar.gz" has its last dot at 11 and gives "gz";
    // for "a." the slice below starts at the end and is empty.
    if (dot <= 0)
        return {};
    return name.sliced(dot + 1).toString();
}

QString platformMIMEType(const QString& extension)
{
    if (extension.isEmpty())
        return {};
    const QMimeDatabase database;
    // MatchExtension judges by the name alone, so the made-up file need not exist and nothing is
    // opened.
    return database.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension).name();
}

QString mimeTypeForExtension(const QString& extension, const PlatformMIMELookup& platform)
{
    const QString platformType = platform(extension);
    if (!platformType.isEmpty() && platformType != octetStream)
        return platformType;
    // Both calls return the same static table, so the two iterators may be compared.
    if (const auto fallback = fallbackMIMETypes().constFind(extension); fallback != fallbackMIMETypes().cend())
        return *fallback;
    // With a platform that knows neither, "toml" has already left through the table as
    // application/toml, while "ndjson" has no entry there and becomes text/plain here.
    if (textFileExtensions().contains(extension))
        return QStringLiteral("text/plain");
    return octetStream;
}

QString normalized(const QString& filename, const QString& declaredMIMEType)
{
    // An empty declared type is not octet-stream and is returned as it is. With octet-stream
    // declared, "Notes.MD" is looked up as "md"; without the lower-casing it would miss the
    // lower-case keys.
    if (declaredMIMEType != octetStream)
        return declaredMIMEType;
    return mimeTypeForExtension(pathExtension(filename).toLower());
}

} // namespace tarnwick::AttachmentMIMEType
