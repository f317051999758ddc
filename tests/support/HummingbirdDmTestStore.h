#pragma once
// A Hummingbird DM store made this workstation's store for one test: the library DOCSLIB,
// current for the user SCANNER.

#include "platform/dms/hummingbird/HummingbirdDmStore.h"

#include <QString>

// Creates the store, adds DOCSLIB and makes it current; false with the store's reason in
// error when any of it fails.
inline bool MakeDmTestLibrary(HummingbirdDm::HummingbirdDmStore& store, QString* error)
{
    return store.create(error) && store.addLibrary(QStringLiteral("DOCSLIB"), error) &&
           store.makeCurrent(QStringLiteral("DOCSLIB"), QStringLiteral("SCANNER"), error);
}
