#include "MediaLibrary/QBTitleDecrapifier.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <string_view>

namespace {

// Lower case and ASCII, so names that are all ASCII can be cleaned byte by byte.
constexpr std::string_view droppedWordList[] { "xvid", "h264", "dvd", "rip", "divx", "[fr]" };

const QStringList& droppedWords()
{
    static const QStringList words = [] {
        QStringList list;
        for (auto word : droppedWordList)
            list.append(QString::fromLatin1(word.data(), qsizetype(word.size())));
        return list;
    }();
    return words;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isASCII(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)(c) < 0x80; });
}

// The clean-up below over bytes, for the names that are all ASCII (nearly all of them): no
// trip through UTF-16 and back. Matches are found from the left and never overlap, and a
// removal does not join the text around it into a new match, as with QString::remove. The
// words are looked for in a lower-cased copy kept beside the text.
std::string decrapifiedASCII(std::string text)
{
    std::string lowered = text;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), asciiLower);
    for (auto word : droppedWordList) {
        size_t found = lowered.find(word);
        if (found == std::string::npos)
            continue;
        // [0, kept) is the result so far; what is still to be read starts at `from`, after it.
        size_t kept = found;
        for (size_t from = found + word.size();;) {
            const size_t next = lowered.find(word, from);
            const size_t until = next == std::string::npos ? text.size() : next;
            std::copy(text.begin() + std::ptrdiff_t(from), text.begin() + std::ptrdiff_t(until), text.begin() + std::ptrdiff_t(kept));
            std::copy(lowered.begin() + std::ptrdiff_t(from), lowered.begin() + std::ptrdiff_t(until), lowered.begin() + std::ptrdiff_t(kept));
            kept += until - from;
            if (next == std::string::npos)
                break;
            from = next + word.size();
        }
        text.resize(kept);
        lowered.resize(kept);
    }
    std::replace(text.begin(), text.end(), '.', ' ');
    return text;
}

// Whether the bytes hold the episode mark. Only ASCII letters lower-case to "s" and "e" and
// only ASCII digits count, so a title without it in its bytes has none after lower-casing.
bool mayHoldEpisodeMark(std::string_view text)
{
    auto digit = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    for (size_t i = 0; i + 5 < text.size(); ++i) {
        if (asciiLower(text[i]) == 's' && digit(i + 1) && digit(i + 2) && asciiLower(text[i + 3]) == 'e' && digit(i + 4)
            && digit(i + 5))
            return true;
    }
    return false;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The position of the first "s<digit><digit>e<digit><digit>" in a lower-cased title.
std::optional<qsizetype> episodeMark(const QString& lowered)
{
    for (qsizetype i = 0; i < lowered.size() - 5; ++i) {
        if (lowered[i] == u's' && isDigit(lowered[i + 1]) && isDigit(lowered[i + 2]) && lowered[i + 3] == u'e'
            && isDigit(lowered[i + 4]) && isDigit(lowered[i + 5]))
            return i;
    }
    return std::nullopt;
}

// First letter of each word upper case, the rest lower case; words are split by white space.
QString capitalised(const QString& text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result[i].isSpace()) {
            wordStart = true;
            continue;
        }
        if (wordStart && !result[i].isSurrogate())
            result[i] = result[i].toUpper();
        wordStart = false;
    }
    return result;
}

QString decrapified(QString text)
{
    for (auto& word : droppedWords())
        text.remove(word, Qt::CaseInsensitive);
    text.replace(u'.', u' ');
    return text;
}

}

std::string QBTitleDecrapifier::decrapify(const std::string& title)
{
    if (isASCII(title))
        return decrapifiedASCII(title);
    return decrapified(QString::fromStdString(title)).toStdString();
}

bool QBTitleDecrapifier::isTVShowEpisodeTitle(const std::string& title)
{
    return episodeMark(QString::fromStdString(title).toLower()).has_value();
}

std::optional<QBEpisodeInfo> QBTitleDecrapifier::tvShowEpisodeInfoFromString(const std::optional<std::string>& title)
{
    if (!title || !mayHoldEpisodeMark(*title))
        return std::nullopt;
    const QString lowered = QString::fromStdString(*title).toLower();
    auto mark = episodeMark(lowered);
    if (!mark)
        return std::nullopt;
    const qsizetype i = *mark;
    QBEpisodeInfo info;
    info.season = lowered[i + 1].digitValue() * 10 + lowered[i + 2].digitValue();
    info.episode = lowered[i + 4].digitValue() * 10 + lowered[i + 5].digitValue();
    if (i > 0) {
        // The one character before the mark is taken for a separator and dropped, whole.
        qsizetype end = i - 1;
        if (end > 0 && lowered[end].isLowSurrogate() && lowered[end - 1].isHighSurrogate())
            --end;
        info.tvShowName = capitalised(decrapified(lowered.left(end))).toStdString();
    }
    return info;
}
