/*
 * Checks JSON syntax with a one-pass recursive descent over raw bytes, building no values.
 * document() reads one value and then allows only whitespace up to the end. value() picks object,
 * array, string, literal or number from the first byte; each of these moves m_at past what it
 * accepted and returns false at the first byte that breaks the grammar. Depth grows by one for
 * each object or array, so nesting stops at maxDepth.
 */
#include "engine/StandardJson.h"

namespace StandardJson {

namespace {

class Scanner {
public:
    explicit Scanner(QByteArrayView json)
        : m_at(json.begin())
        , m_end(json.end()) {}

    bool document() {
        // Starts at depth 0, so the outermost container is depth 1 and exactly maxDepth levels are
        // allowed.
        if (!value(0))
            return false;
        skipSpace();
        return m_at == m_end;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    static bool isSimpleEscape(char c) {
        return c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't';
    }

    bool atEnd() const { return m_at == m_end; }
    bool peek(char c) const { return m_at != m_end && *m_at == c; }

    bool take(char c) {
        if (!peek(c))
            return false;
        ++m_at;
        return true;
    }

    // Only these four bytes count as whitespace, so form feed, vertical tab or a byte order mark
    // make the document fail.
    void skipSpace() {
        while (peek(' ') || peek('\t') || peek('\n') || peek('\r'))
            ++m_at;
    }

    bool value(int depth) {
        skipSpace();
        if (atEnd())
            return false;
        switch (*m_at) {
        case '{':
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case '"':
            return string();
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            // Everything else, including "+", "." or stray letters, goes to number(), which
            // refuses it.
            return number();
        }
    }

    bool object(int depth) {
        if (depth > maxDepth)
            return false;
        // The opening brace was already seen by value().
        ++m_at;
        skipSpace();
        if (take('}'))
            return true;
        for (;;) {
            skipSpace();
            // The peek is needed because string() skips its first byte without looking at it.
            if (!peek('"') || !string())
                return false;
            skipSpace();
            // The member value is read at the object's own depth; object() or array() adds one on
            // entry.
            if (!take(':') || !value(depth))
                return false;
            skipSpace();
            if (take('}'))
                return true;
            // A trailing comma, as in {"a":1,}, fails on the next pass because a key string is
            // then required.
            if (!take(','))
                return false;
        }
    }

    bool array(int depth) {
        if (depth > maxDepth)
            return false;
        ++m_at;
        skipSpace();
        // "[]" is accepted; in "[1,]" value() meets "]" and number() refuses it.
        if (take(']'))
            return true;
        for (;;) {
            if (!value(depth))
                return false;
            skipSpace();
            if (take(']'))
                return true;
            if (!take(','))
                return false;
        }
    }

    bool string() {
        ++m_at;
        while (!atEnd()) {
            // Bytes at or above 0x80 pass through; only raw control bytes below 0x20 are refused.
            const auto c = static_cast<unsigned char>(*m_at++);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\')
                continue;
            if (atEnd())
                return false;
            const char escaped = *m_at++;
            if (escaped == 'u') {
                for (int i = 0; i < 4; ++i) {
                    if (atEnd() || !isHex(*m_at++))
                        return false;
                }
            } else if (!isSimpleEscape(escaped)) {
                return false;
            }
        }
        // The input ended before the closing quote.
        return false;
    }

    bool digits() {
        if (atEnd() || !isDigit(*m_at))
            return false;
        while (!atEnd() && isDigit(*m_at))
            ++m_at;
        return true;
    }

    bool number() {
        // The minus is optional; "-" alone then fails in digits().
        take('-');
        if (take('0')) {
            // Refuses leading zeros such as "01"; "0" and "0.5" pass.
            if (!atEnd() && isDigit(*m_at))
                return false;
        } else if (!digits()) {
            return false;
        }
        // A dot needs at least one digit after it, so "1." fails.
        if (take('.') && !digits())
            return false;
        if (take('e') || take('E')) {
            // The exponent sign is optional, either "+" or "-".
            if (!take('+'))
                take('-');
            if (!digits())
                return false;
        }
        return true;
    }

    bool word(QByteArrayView text) {
        // Only a prefix match: "truex" passes here and then fails in the caller, where the next
        // byte is neither a separator nor the end.
        if (QByteArrayView(m_at, m_end - m_at).startsWith(text)) {
            m_at += text.size();
            return true;
        }
        return false;
    }

    const char* m_at;
    const char* m_end;
};

} // namespace

bool conforms(QByteArrayView json) {
    return Scanner(json).document();
}

} // namespace StandardJson
