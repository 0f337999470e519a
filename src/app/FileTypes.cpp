/*
 * Keeps the three file types in one heap object that _Initialize makes and stores in a
 * function-local static pointer. Each accessor goes through get, which throws
 * fw::NilObjectException until _Initialize has run, so start-up must call it first. Calling
 * _Initialize again replaces the object; references taken earlier refer to the replaced object,
 * which is destroyed.
 */
#include "app/FileTypes.h"

#include "framework/core/Exceptions.h"

#include <memory>

namespace FileTypes {

namespace {

struct Types {
    fw::FileType applicationPrefs;
    fw::FileType specialAny;
    fw::FileType specialApplication;
};

// A function-local static exists from its first use, whatever order other static objects are made
// in.
std::unique_ptr<Types>& types() {
    static std::unique_ptr<Types> instance;
    return instance;
}

fw::FileType make(const char* name, const char* extensions, const char* macType, const char* macCreator) {
    fw::FileType t;
    t.Name = QString::fromLatin1(name);
    t.Extensions = QString::fromLatin1(extensions);
    t.MacType = QString::fromLatin1(macType);
    t.MacCreator = QString::fromLatin1(macCreator);
    return t;
}

const Types& get() {
    if (!types()) throw fw::NilObjectException(QStringLiteral("FileTypes are not initialised"));
    return *types();
}

}  // namespace

void _Initialize() {
    auto t = std::make_unique<Types>();
    t->applicationPrefs = make("application/prefs", ".prefs;.pref;.inf", "pref", "VNST");
    t->specialAny = make("special/any", "", "????", "????");
    t->specialApplication = make("special/application", ".app", "APPL", "????");
    // The new set is installed only after all three types are made.
    types() = std::move(t);
}

const fw::FileType& pApplicationPrefs() { return get().applicationPrefs; }
const fw::FileType& pSpecialAny() { return get().specialAny; }
const fw::FileType& pSpecialApplication() { return get().specialApplication; }

}  // namespace FileTypes
