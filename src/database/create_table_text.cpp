#include "create_table_text.h"

#include "sql_session.h"

#include <algorithm>

namespace kestal::schema {

namespace {

struct Token {
    enum class Kind { Word, Quoted, Punctuation };
    Kind kind;
    qsizetype start;
    qsizetype length;
    qsizetype end() const { return start + length; }
};

// The blanks of the engine: ASCII ones only.
bool isAsciiSpace(QChar c) {
    return c == QLatin1Char(' ') || (c.unicode() >= 0x09 && c.unicode() <= 0x0d);
}

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() >= 0x80;
}

QChar closingQuote(QChar opening) {
    return opening == QLatin1Char('[') ? QLatin1Char(']') : opening;
}

bool isQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`') || c == QLatin1Char('[');
}

// Where the quoted text opening at `start` ends (one past its closing quote); -1 when it never closes. A
// doubled closing quote stands for one, except in [brackets].
qsizetype quotedEnd(const QString& sql, qsizetype start) {
    const QChar closing = closingQuote(sql[start]);
    for (qsizetype i = start + 1; i < sql.size(); ++i) {
        if (sql[i] != closing)
            continue;
        if (closing != QLatin1Char(']') && i + 1 < sql.size() && sql[i + 1] == closing) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// The text's tokens, without blanks and comments, as the engine splits them; nothing when a quote never
// closes.
std::optional<QList<Token>> tokensOf(const QString& sql) {
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype size = sql.size();
    while (i < size) {
        const QChar c = sql[i];
        if (isAsciiSpace(c)) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < size && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype lineEnd = sql.indexOf(QLatin1Char('\n'), i);
            i = lineEnd < 0 ? size : lineEnd + 1;
        } else if (c == QLatin1Char('/') && i + 1 < size && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype commentEnd = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = commentEnd < 0 ? size : commentEnd + 2;
        } else if (isQuote(c)) {
            const qsizetype end = quotedEnd(sql, i);
            if (end < 0)
                return std::nullopt;
            tokens.append({Token::Kind::Quoted, i, end - i});
            i = end;
        } else if (isWordCharacter(c)) {
            qsizetype end = i + 1;
            while (end < size && isWordCharacter(sql[end]))
                ++end;
            tokens.append({Token::Kind::Word, i, end - i});
            i = end;
        } else {
            tokens.append({Token::Kind::Punctuation, i, 1});
            ++i;
        }
    }
    return tokens;
}

// A quoted name without its quotes, as the engine reads it: only the first quoted part counts.
QString dequoted(QStringView text) {
    if (text.isEmpty() || !isQuote(text[0]))
        return text.toString();
    const QChar closing = closingQuote(text[0]);
    QString plain;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == closing) {
            if (closing != QLatin1Char(']') && i + 1 < text.size() && text[i + 1] == closing) {
                plain.append(closing);
                ++i;
                continue;
            }
            break;
        }
        plain.append(text[i]);
    }
    return plain;
}

// A declared type as the engine reads it: a type that begins with a quote and holds no other opening
// quote loses its first and last characters, whatever they are; one of the engine's own type names then
// stands in its spelling (`text` is TEXT); any other is read as a quoted name is.
QString engineType(QStringView text) {
    if (text.size() >= 2 && isQuote(text.front())) {
        const QStringView inner = text.mid(1, text.size() - 2);
        if (std::none_of(inner.begin(), inner.end(), isQuote))
            text = inner;
    }
    for (const char* own : {"ANY", "BLOB", "INT", "INTEGER", "REAL", "TEXT"}) {
        if (text.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(own);
    }
    return dequoted(text);
}

bool isWord(const QString& sql, const Token& token, const char* word) {
    return token.kind == Token::Kind::Word && QStringView(sql)
                                                      .mid(token.start, token.length)
                                                      .compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isPunctuation(const QString& sql, const Token& token, char c) {
    return token.kind == Token::Kind::Punctuation && sql[token.start] == QLatin1Char(c);
}

bool isAnyWord(const QString& sql, const Token& token, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* word) { return isWord(sql, token, word); });
}

// The words that begin a table's constraint in place of a column, and those that end a column's type
// (the engine never takes them for part of a name).
bool beginsTableConstraint(const QString& sql, const Token& token) {
    return isAnyWord(sql, token, {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"});
}
bool endsColumnType(const QString& sql, const Token& token) {
    return isAnyWord(sql, token,
                     {"CONSTRAINT", "DEFAULT", "NULL", "NOT", "PRIMARY", "UNIQUE", "CHECK", "REFERENCES",
                      "COLLATE", "AS"});
}

// One past the token that closes the bracket opened at `open`; -1 when none does.
qsizetype closingBracket(const QString& sql, const QList<Token>& tokens, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < tokens.size(); ++i) {
        if (isPunctuation(sql, tokens[i], '('))
            ++depth;
        else if (isPunctuation(sql, tokens[i], ')') && --depth == 0)
            return i + 1;
    }
    return -1;
}

// The length of a declared type once the engine has left out the "GENERATED ALWAYS" that ends it, as it
// does: by the letters at its end ("always", then "generated"), blanks between, and only in a type of at
// least 16 bytes.
constexpr qsizetype kShortestWithGeneratedAlways = 16;

qsizetype withoutGeneratedAlways(QStringView type) {
    const auto endsWith = [&](QLatin1String word) { return type.endsWith(word, Qt::CaseInsensitive); };
    const auto trimEnd = [&] {
        while (!type.isEmpty() && isAsciiSpace(type.back()))
            type.chop(1);
    };
    if (type.toUtf8().size() < kShortestWithGeneratedAlways || !endsWith(QLatin1String("always")))
        return type.size();
    type.chop(6);
    trimEnd();
    if (endsWith(QLatin1String("generated"))) {
        type.chop(9);
        trimEnd();
    }
    return type.size();
}

// The column defined by `tokens[first, last)`, with where its declared type stands: the type's words,
// and the bracket of its size after them ("MEMO (1050)", "DOUBLE PRECISION").
std::optional<CreateTableText::Column> columnOf(const QString& sql, const QList<Token>& tokens,
                                                qsizetype first, qsizetype last) {
    const Token& name = tokens[first];
    if (name.kind == Token::Kind::Punctuation)
        return std::nullopt;
    qsizetype typeEnd = first + 1;
    while (typeEnd < last && tokens[typeEnd].kind != Token::Kind::Punctuation &&
           !endsColumnType(sql, tokens[typeEnd]))
        ++typeEnd;
    const bool hasTypeWords = typeEnd > first + 1;
    if (hasTypeWords && typeEnd < last && isPunctuation(sql, tokens[typeEnd], '(')) {
        typeEnd = closingBracket(sql, tokens, typeEnd);
        if (typeEnd < 0 || typeEnd > last)
            return std::nullopt;
    }
    CreateTableText::Column column;
    column.name = dequoted(QStringView(sql).mid(name.start, name.length));
    column.nameStart = name.start;
    column.nameLength = name.length;
    column.typeStart = hasTypeWords ? tokens[first + 1].start : name.end();
    const qsizetype typeWords = hasTypeWords ? tokens[typeEnd - 1].end() - column.typeStart : 0;
    column.typeLength = withoutGeneratedAlways(QStringView(sql).mid(column.typeStart, typeWords));
    column.typeLeftOutLength = typeWords - column.typeLength;
    column.storedType = engineType(QStringView(sql).mid(column.typeStart, column.typeLength));
    return column;
}

}  // namespace

// The text that takes the place of `column`'s declared type. Where the engine left words out of the type
// ("GENERATED ALWAYS"), they must still be left out with the new one: apart from it, and with the type
// and them as long as the engine's rule for leaving them out asks.
QString CreateTableText::typeText(const Column& column, const QString& newType) const {
    // Apart from the words before and after it, which a quoted type may touch without a blank.
    const qsizetype typeEnd = column.typeStart + column.typeLength;
    const bool wordBefore = column.typeStart > 0 && isWordCharacter(sql_[column.typeStart - 1]);
    const QString before = column.typeLength == 0 || wordBefore ? QStringLiteral(" ") : QString();
    QString type = newType;
    if (column.typeLeftOutLength == 0) {
        if (typeEnd < sql_.size() && (isWordCharacter(sql_[typeEnd]) || isQuote(sql_[typeEnd])))
            type += QLatin1Char(' ');
        return before + type;
    }
    const QStringView leftOut = QStringView(sql_).mid(typeEnd, column.typeLeftOutLength);
    if (!isAsciiSpace(leftOut.front()))
        type += QLatin1Char(' ');
    while (type.toUtf8().size() + leftOut.toUtf8().size() < kShortestWithGeneratedAlways)
        type += QLatin1Char(' ');
    return before + type;
}

std::optional<CreateTableText> CreateTableText::read(const QString& sql) {
    const std::optional<QList<Token>> tokens = tokensOf(sql);
    if (!tokens || tokens->size() < 2 || !isWord(sql, tokens->at(0), "CREATE"))
        return std::nullopt;
    qsizetype open = 0;
    while (open < tokens->size() && !isPunctuation(sql, tokens->at(open), '('))
        ++open;
    if (open == tokens->size())
        return std::nullopt;
    const qsizetype close = closingBracket(sql, *tokens, open) - 1;
    if (close < 0)
        return std::nullopt;
    CreateTableText text;
    text.sql_ = sql;
    text.columnsStart_ = tokens->at(open).start;
    // Items between the brackets, split at the commas outside any inner bracket; the columns come first,
    // then the table's constraints.
    qsizetype first = open + 1;
    while (first < close) {
        qsizetype last = first;
        int depth = 0;
        while (last < close && (depth > 0 || !isPunctuation(sql, tokens->at(last), ','))) {
            if (isPunctuation(sql, tokens->at(last), '('))
                ++depth;
            else if (isPunctuation(sql, tokens->at(last), ')'))
                --depth;
            ++last;
        }
        if (last == first)
            return std::nullopt;
        if (beginsTableConstraint(sql, tokens->at(first)))
            break;
        const std::optional<Column> column = columnOf(sql, *tokens, first, last);
        if (!column)
            return std::nullopt;
        text.columns_.append(*column);
        text.columnsEnd_ = tokens->at(last - 1).end();
        first = last + 1;
    }
    if (text.columns_.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> CreateTableText::rewritten(const QString& table, const QList<Change>& changes,
                                                  const QStringList& added) const {
    struct Replacement {
        qsizetype start;
        qsizetype length;
        QString text;
    };
    QList<Replacement> replacements;
    if (!added.isEmpty())
        replacements.append({columnsEnd_, 0, QStringLiteral(", ") + added.join(QStringLiteral(", "))});
    for (const Change& change : changes) {
        const auto named = [&](const Column& column) { return column.name == change.column; };
        if (std::count_if(columns_.begin(), columns_.end(), named) != 1)
            return std::nullopt;
        const Column& column = *std::find_if(columns_.begin(), columns_.end(), named);
        if (column.storedType != change.storedType)
            return std::nullopt;
        if (change.newType)
            replacements.append({column.typeStart, column.typeLength, typeText(column, *change.newType)});
        if (change.newName) {
            // Apart from a quoted type that follows it without a blank: the two quotes would make one.
            const qsizetype nameEnd = column.nameStart + column.nameLength;
            const bool quoteFollows = nameEnd < sql_.size() && isQuote(sql_[nameEnd]);
            replacements.append(
                {column.nameStart, column.nameLength,
                 SqlSession::quoted(*change.newName) + (quoteFollows ? QStringLiteral(" ") : QString())});
        }
    }
    // From the end, so that each one's place still holds. At one place (the type given to a last column
    // of no type, and the columns added after it) the type goes in last, so it stands before them.
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const Replacement& a, const Replacement& b) { return a.start > b.start; });
    QString sql = sql_;
    for (const Replacement& replacement : replacements)
        sql.replace(replacement.start, replacement.length, replacement.text);
    return sql.replace(0, columnsStart_, QStringLiteral("CREATE TABLE %1 ").arg(SqlSession::quoted(table)));
}

}  // namespace kestal::schema
