#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QString>

// Reads a JSON document only when the parser takes it whole. Besides what the
// parser itself refuses (syntax, invalid UTF-8, nesting deeper than 1024),
// refused are:
// - a key that appears twice in one object, at any depth: the parser would
//   keep only the last one. Keys are compared as written out, so "a" and
//   "\u0061" are the same key;
// - a control character U+0000..U+001F written raw inside a string;
// - an escape sequence that JSON does not know ("\x"): the parser would drop
//   its backslash.
// Outside strings the parser's rules stand: space, tab, line feed and carriage
// return separate tokens, any other control character is an error.
//
// A pure function of the bytes, linear in their length (one pass before the
// parser's, each key hashed once). The pass stops at the 1025th open level
// with the parser's own reason and offset, so deep nesting costs no more than
// 1024 levels' key tables.
class StrictJson
{
    Q_DECLARE_TR_FUNCTIONS(StrictJson)
public:
    struct Result
    {
        QJsonDocument document; // null when refused
        QString reason;         // why the bytes were refused, translated; empty when taken
        int offset = -1;        // byte offset of the fault, at most the input's size; -1 when taken
        int members = 0;        // members written in the input's objects, at any depth (when taken)

        bool ok() const { return reason.isEmpty(); }
    };

    static Result read(const QByteArray &bytes);
};
