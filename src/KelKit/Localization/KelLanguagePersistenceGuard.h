#pragma once
// While a follow-the-system change is being applied, KelLanguagePreference::setCurrent must not
// store the resolved language over "system". The guard counts the nested applications in progress;
// each preference has its own.

#include <mutex>

namespace kel {

class KelLanguagePersistenceGuard {
public:
    int suppressDepth() const;
    void raise();
    // Never goes below 0.
    void lower();

    // Raises the depth for the lifetime of the scope.
    class Scope {
    public:
        explicit Scope(KelLanguagePersistenceGuard& guard) : guard_(guard) { guard_.raise(); }
        ~Scope() { guard_.lower(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        KelLanguagePersistenceGuard& guard_;
    };

private:
    mutable std::mutex lock_;
    int suppressDepth_ = 0;
};

} // namespace kel
