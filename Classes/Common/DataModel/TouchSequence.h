#pragma once

// A named tap code with the vault folders it is associated with. Sequences are shared between
// the settings store's list and the screens that edit them, and compared by identity.

#include <optional>
#include <string>
#include <vector>

class TouchSequence {
public:
    // A sequence stores this span until the settings store's own value replaces it on load.
    static constexpr double DefaultTimeSpanForEntering = 5.0;

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    // The tap code: zone letters "A" to "H"; nullopt when none is set.
    const std::optional<std::string>& password() const { return m_password; }
    void setPassword(std::optional<std::string> password) { m_password = std::move(password); }

    // Full paths of the associated vault folders. Callers change the contents in place.
    std::vector<std::string>& assotiatedEntitiesPath() { return m_assotiatedEntitiesPath; }
    const std::vector<std::string>& assotiatedEntitiesPath() const { return m_assotiatedEntitiesPath; }

    double timeSpanForEntering() const { return m_timeSpanForEntering; }
    void setTimeSpanForEntering(double seconds) { m_timeSpanForEntering = seconds; }

    bool isDefault() const { return m_isDefault; }
    void setIsDefault(bool isDefault) { m_isDefault = isDefault; }

private:
    std::string m_name;
    std::optional<std::string> m_password;
    std::vector<std::string> m_assotiatedEntitiesPath;
    double m_timeSpanForEntering { DefaultTimeSpanForEntering };
    bool m_isDefault { false };
};
