/*
 * Hands the upload collection its one shared CollectionKind: the fixed texts for its class name,
 * section, names key and log lines, built on first use.
 */
#include "settings/Uploads_Collection.h"

const CollectionKind& Uploads_Collection::Kind()
{
    static const CollectionKind kind{QStringLiteral("Uploads_Collection"),
                                     QStringLiteral("Upload"),
                                     QStringLiteral("UploadNames"),
                                     QStringLiteral("Loading uploads Settings"),
                                     QStringLiteral("Saving Upload settings"),
                                     QStringLiteral("Saving Uploads")};
    return kind;
}
