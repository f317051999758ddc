// libFuzzer target for the FTP folder listing parsers (MLSD and LIST), which read what a
// server sends. Input: the first byte chooses the parser; the rest is the listing.

#include "platform/ftp/FtpListing.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const QByteArray listing(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QList<Ftp::RemoteEntry> entries = (data[0] & 1) ? Ftp::parseList(listing) : Ftp::parseMlsd(listing);
    if (entries.size() > Ftp::kMaxListingEntries) __builtin_trap();
    for (const Ftp::RemoteEntry& e : entries) {
        // A name is a piece of one line of the listing, never "." or "..".
        if (e.rawName.isEmpty() || e.rawName == "." || e.rawName == "..") __builtin_trap();
        if (e.rawName.contains('\n') || !listing.contains(e.rawName)) __builtin_trap();
        if (e.size < -1 || (e.kind != Ftp::EntryKind::File && e.size != -1)) __builtin_trap();
    }
    return 0;
}
