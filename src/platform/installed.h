#pragma once

#include "platform/exception.h"

#include <atomic>

namespace zk46 {

// What asking for a service gives while none is installed.
enum class none_installed {
    throw_error,    // an Exception with the service's message
    quiet_default,  // a stand-in that the service's own file provides
    null,           // a null pointer: the caller goes without
};

// A service the program or a test installs (not owned), such as the user
// interface or the settings store. The object is called like the function it
// stands for: `settings()` gives the store, `settings.install(&store)` puts
// one in. Installed from any thread: the worker thread asks for some.
template <class T, none_installed when_none = none_installed::throw_error>
class Tinstalled {
public:
    using fallback_function = T& (*)();

    explicit constexpr Tinstalled(const char* missing_message)
        requires(when_none == none_installed::throw_error)
        : missing_message(missing_message)
    {
    }
    explicit constexpr Tinstalled(fallback_function fallback)
        requires(when_none == none_installed::quiet_default)
        : fallback(fallback)
    {
    }
    constexpr Tinstalled()
        requires(when_none == none_installed::null)
    = default;

    Tinstalled(const Tinstalled&) = delete;
    Tinstalled& operator=(const Tinstalled&) = delete;

    // Installs a service (null for none) and returns the one it replaces.
    T* install(T* service) noexcept { return current.exchange(service); }

    // Takes the service out only while it is still the one installed: a
    // window closing late leaves its successor in place.
    void uninstall(T* service) noexcept { current.compare_exchange_strong(service, nullptr); }

    [[nodiscard]] T* installed() const noexcept { return current.load(); }

    // The service; a reference, or for the null policy a pointer.
    decltype(auto) operator()() const
    {
        T* service = current.load();
        if constexpr (when_none == none_installed::null) {
            return service;
        } else if constexpr (when_none == none_installed::quiet_default) {
            return service ? *service : fallback();
        } else {
            if (!service)
                throw Exception(missing_message);
            return static_cast<T&>(*service);
        }
    }

    // Installs a service for the scope's lifetime, then puts back the one it
    // replaced.
    class scope {
    public:
        scope(Tinstalled& slot, T& service) : slot(slot), previous(slot.install(&service)) {}
        ~scope() { slot.install(previous); }
        scope(const scope&) = delete;
        scope& operator=(const scope&) = delete;

    private:
        Tinstalled& slot;
        T* previous;
    };

    [[nodiscard]] scope scoped(T& service) { return scope(*this, service); }

private:
    std::atomic<T*> current{nullptr};
    const char* missing_message = nullptr;
    fallback_function fallback = nullptr;
};

}  // namespace zk46
