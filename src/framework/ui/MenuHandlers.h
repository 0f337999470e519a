#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace fw {

// Menu command handlers by item name, as windows, controls and the
// application register them. Names match with the case of A-Z ignored; a
// later handler of a name replaces the earlier one.
class MenuHandlers {
public:
    // True when the command was handled.
    using Handler = std::function<bool()>;

    void Add(const QString& name, Handler handler);
    void Remove(const QString& name);
    bool Has(const QString& name) const;
    // Runs the handler of that name; false when there is none or it returned false.
    bool Handle(const QString& name) const;

private:
    std::vector<std::pair<QString, Handler>> mHandlers;
};

}  // namespace fw
