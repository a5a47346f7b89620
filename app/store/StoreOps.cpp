#include "StoreOps.h"

#include "ItemKey.h"
#include "SqlConnection.h"
#include "StoreError.h"
#include "StoreLog.h"

#include <QDebug>

namespace koru42::ops {

void fillItemKeys(SqlConnection& c) {
    c.run("UPDATE media_items SET item_key = kind || '|' || COALESCE(external_id, NULLIF(stream_url, ''), "
          "'name:' "
          "|| name) WHERE item_key IS NULL");
}

void markAllSeen(SqlConnection& c) {
    c.run("INSERT OR IGNORE INTO seen_entries (entry) SELECT DISTINCT 'cat:' || kind || ':' || name FROM "
          "categories");
    // Every item key starts with its kind and "|", so the live channels' keys are one range of the key
    // index, read in order: no table rows, no sorting, and the new entries arrive in key order.
    c.run("INSERT OR IGNORE INTO seen_entries (entry) SELECT 'ch:' || item_key FROM media_items WHERE "
          "item_key >= 'live|' AND item_key < 'live}'");
}

std::optional<QString> readSetting(SqlConnection& c, const QString& key) {
    auto stmt = c.prepare("SELECT setting_value FROM settings WHERE setting_key = ?1");
    stmt.bindAll(key);
    if (!stmt.step())
        return std::nullopt;
    return stmt.text(0);
}

void writeSetting(SqlConnection& c, const QString& key, const QString& value) {
    c.run("INSERT OR REPLACE INTO settings (setting_key, setting_value) VALUES (?1, ?2)", key, value);
}

WipeFreed::WipeFreed(SqlConnection& c) : c_(c) {
    c_.execScript("PRAGMA secure_delete = ON");
}

WipeFreed::~WipeFreed() {
    try {
        c_.execScript("PRAGMA secure_delete = FAST");
    } catch (const StoreError& error) {
        qCWarning(lcStore).noquote() << "store: fast delete mode not restored:" << error.message();
    }
}

void dropFreePages(SqlConnection& c) {
    try {
        c.execScript("VACUUM");
    } catch (const StoreError& error) {
        qCWarning(lcStore).noquote() << "store: free pages not dropped:" << error.message();
    }
}

} // namespace koru42::ops
