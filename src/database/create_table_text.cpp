#include "create_table_text.h"

#include "sql_session.h"

#include <QStringList>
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
        if (c.isSpace()) {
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

// A quoted name or type without its quotes, as the engine reads it: only the first quoted part counts.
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

// The column defined by `tokens[first, last)`, with where its declared type stands: the type's words,
// and the bracket of its size after them ("MEMO (1050)", "DOUBLE PRECISION"). The engine leaves a
// trailing "GENERATED ALWAYS" out of the type.
std::optional<CreateTableText::Column> columnOf(const QString& sql, const QList<Token>& tokens,
                                                qsizetype first, qsizetype last) {
    const Token& name = tokens[first];
    if (name.kind == Token::Kind::Punctuation)
        return std::nullopt;
    qsizetype typeEnd = first + 1;
    while (typeEnd < last && tokens[typeEnd].kind != Token::Kind::Punctuation &&
           !endsColumnType(sql, tokens[typeEnd]))
        ++typeEnd;
    if (typeEnd - (first + 1) >= 2 && isWord(sql, tokens[typeEnd - 2], "GENERATED") &&
        isWord(sql, tokens[typeEnd - 1], "ALWAYS"))
        typeEnd -= 2;
    const bool hasTypeWords = typeEnd > first + 1;
    if (hasTypeWords && typeEnd < last && isPunctuation(sql, tokens[typeEnd], '(')) {
        typeEnd = closingBracket(sql, tokens, typeEnd);
        if (typeEnd < 0 || typeEnd > last)
            return std::nullopt;
    }
    CreateTableText::Column column;
    column.name = dequoted(QStringView(sql).mid(name.start, name.length));
    column.typeStart = hasTypeWords ? tokens[first + 1].start : name.end();
    column.typeLength = hasTypeWords ? tokens[typeEnd - 1].end() - column.typeStart : 0;
    column.storedType = dequoted(QStringView(sql).mid(column.typeStart, column.typeLength));
    return column;
}

}  // namespace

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
        first = last + 1;
    }
    if (text.columns_.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> CreateTableText::rewritten(const QString& table, const QList<Retype>& retypes) const {
    struct Replacement {
        qsizetype start;
        qsizetype length;
        QString text;
    };
    QList<Replacement> replacements;
    for (const Retype& retype : retypes) {
        const auto named = [&](const Column& column) { return column.name == retype.column; };
        if (std::count_if(columns_.begin(), columns_.end(), named) != 1)
            return std::nullopt;
        const Column& column = *std::find_if(columns_.begin(), columns_.end(), named);
        if (column.storedType != retype.storedType)
            return std::nullopt;
        replacements.append({column.typeStart, column.typeLength,
                             column.typeLength == 0 ? QLatin1Char(' ') + retype.newType : retype.newType});
    }
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.start > b.start; });
    QString sql = sql_;
    for (const Replacement& replacement : replacements)
        sql.replace(replacement.start, replacement.length, replacement.text);
    return sql.replace(0, columnsStart_, QStringLiteral("CREATE TABLE %1 ").arg(SqlSession::quoted(table)));
}

}  // namespace kestal::schema
