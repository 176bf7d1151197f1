#pragma once

// The configuration-file targets' input: read as the program reads a
// configuration file, which takes a document whole or not at all.

#include "fuzzsupport.h"
#include "jsonmembers.h"
#include "strictjson.h"

// The input as a JSON object; false when it is none or it is refused.
inline bool inputObject(const QByteArray &bytes, QJsonObject *object)
{
    const StrictJson::Result read = StrictJson::read(bytes);
    if (!read.ok()) {
        // Refused: nothing of it is handed on, and the fault is within it.
        require(read.document.isNull());
        require(read.offset >= 0 && read.offset <= bytes.size());
        return false;
    }
    require(read.offset == -1);
    // Taken means taken whole: every member written is in the document.
    require(jsonMembers(read.document) == read.members);
    if (!read.document.isObject())
        return false;
    *object = read.document.object();
    return true;
}
