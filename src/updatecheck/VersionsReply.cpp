/*
 * Reads the update server's reply at byte level: case-blind search, a bounded leading number,
 * case-blind text order, and one product-and-language entry from the tagged versions file. Parse
 * builds its tags with Tag, finds each with FindNoCase and strips TABs from every value. It writes
 * the entry only once all four values are found.
 */
#include "updatecheck/VersionsReply.h"

namespace VersionsReply {

namespace {

// Only the 26 ASCII capitals are folded; every other byte, including those above 0x7f, passes
// through unchanged.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

QByteArray Tag(const QString& name, bool closing) {
    return (closing ? QByteArrayLiteral("</") : QByteArrayLiteral("<")) + name.toLower().toUtf8() + '>';
}

QByteArray WithoutTabs(QByteArray value) {
    value.replace('\t', QByteArray());
    return value;
}

}  // namespace

qsizetype FindNoCase(const QByteArray& haystack, const QByteArray& needle, qsizetype from) {
    if (from < 0) from = 0;
    const qsizetype n = needle.size();
    const qsizetype last = haystack.size() - n;
    for (qsizetype i = from; i <= last; ++i) {
        qsizetype k = 0;
        while (k < n && FoldAscii(haystack[i + k]) == FoldAscii(needle[k])) ++k;
        if (k == n) return i;
    }
    return -1;
}

qint64 LeadingLength(const QByteArray& text) {
    qint64 value = 0;
    for (char c : text) {
        // For "123abc" the value goes 1, 12, 123 and stops at 'a'; for "262145" it passes 262144
        // at the sixth digit and -1 comes back.
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > kMaxReplyBytes) return -1;  // stops long digit runs before they overflow
    }
    return value;
}

int CompareText(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Bytes are compared unsigned, so any byte above 0x7f sorts after every ASCII one; "abc"
        // against "ABD" folds to c against d and gives -1.
        const auto x = static_cast<unsigned char>(FoldAscii(a[i]));
        const auto y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool Parse(const QByteArray& reply, const QString& productTag, const QString& language, Entry& entry) {
    const QByteArray productOpen = Tag(productTag, false);
    const QByteArray productClose = Tag(productTag, true);
    const QByteArray languageOpen = Tag(language, false);
    const QByteArray languageClose = Tag(language, true);

    const qsizetype p1 = FindNoCase(reply, productOpen);
    const qsizetype p2 = FindNoCase(reply, productClose);
    if (p1 < 0 || p2 < 0) return false;
    const qsizetype productBody = p1 + productOpen.size();
    const qsizetype l1 = FindNoCase(reply, languageOpen, productBody);
    const qsizetype l2 = FindNoCase(reply, languageClose, productBody);
    // The language block must lie after the product's opening tag, and both its tags must begin no
    // later than the product's closing tag.
    if (l1 < 0 || l2 < 0 || l1 > p2 || l2 > p2) return false;
    const qsizetype languageBody = l1 + languageOpen.size();

    QByteArray values[4];
    const char* names[4] = {"lastversion", "downloadurl", "titletext", "infotext"};
    for (int i = 0; i < 4; ++i) {
        const QByteArray open = QByteArray("<") + names[i] + '>';
        const QByteArray close = QByteArray("</") + names[i] + '>';
        const qsizetype start = FindNoCase(reply, open, languageBody);
        // Every element is searched from the language body on and must begin no later than the
        // language's closing tag.
        if (start < 0 || start > l2) return false;
        const qsizetype valueStart = start + open.size();
        // The closing tag is looked for after the opening one, so a pair
        // written the wrong way round is a broken file, not a negative length.
        const qsizetype end = FindNoCase(reply, close, valueStart);
        if (end < 0 || end > l2) return false;
        values[i] = WithoutTabs(reply.mid(valueStart, end - valueStart));
    }
    entry.lastVersion = values[0];
    entry.downloadURL = values[1];
    entry.titleText = values[2];
    entry.infoText = values[3];
    return true;
}

QString Decode(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

}  // namespace VersionsReply
