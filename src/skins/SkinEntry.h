#pragma once

#include <QHashFunctions>
#include <QString>

// One listed skin folder.
struct SkinEntry {
    // The folder's name without ".twskin"; "-personal" is appended to a
    // personal skin whose id a built-in skin already has.
    QString id;
    // "name" from its skin.json when that is text, else the folder's name.
    QString name;
    QString folder;
    bool builtIn = false;

    bool operator==(const SkinEntry&) const = default;
};

inline size_t qHash(const SkinEntry& entry, size_t seed = 0) {
    return qHashMulti(seed, entry.id, entry.name, entry.folder, entry.builtIn);
}
