#include "MediaLibrary/QBTitleDecrapifier.h"

#include <QString>
#include <QStringList>

namespace {

const QStringList& droppedWords()
{
    static const QStringList words { "xvid", "h264", "dvd", "rip", "divx", "[fr]" };
    return words;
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
    return decrapified(QString::fromStdString(title)).toStdString();
}

bool QBTitleDecrapifier::isTVShowEpisodeTitle(const std::string& title)
{
    return episodeMark(QString::fromStdString(title).toLower()).has_value();
}

std::optional<QBEpisodeInfo> QBTitleDecrapifier::tvShowEpisodeInfoFromString(const std::optional<std::string>& title)
{
    if (!title)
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
