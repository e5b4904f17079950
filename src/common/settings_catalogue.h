#pragma once
// Every setting of kestal.ini that the program reads, in one list: the README's table of settings is
// checked against it, and setting() reads no key that is missing here. A new setting is one line below
// and one row in the README.
#include <QString>
#include <span>

namespace kestal {

// What a setting's value is: a network address the program sends to or listens on, the base address
// of a web server, or anything else. A test environment points the first two at this machine.
enum class SettingKind { Value, HostAddress, WebAddress };

struct CataloguedSetting {
    // "Section/Key"; "ComPorts/COM<n>" stands for the keys COM1 to COM14.
    const char* key;
    // The value used while the key is not set, as the README shows it ("" for none).
    const char* defaultValue;
    SettingKind kind = SettingKind::Value;
};

std::span<const CataloguedSetting> settingsCatalogue();

// Whether `key` ("Section/Key") is one of the catalogued settings.
bool isCataloguedSetting(const QString& key);

}  // namespace kestal
