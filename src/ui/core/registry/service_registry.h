#pragma once

#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace kavro {

// Gives the screens the program's long-lived services and view models by type. It only refers
// to objects that already exist: it neither makes nor destroys any of them.
class ServiceRegistry {
public:
    template <class T>
    void provide(T& object) {
        const auto [it, inserted] = entries_.emplace(std::type_index(typeid(T)), &object);
        if (!inserted) throw std::invalid_argument(std::string("Service provided twice: ") + typeid(T).name());
    }

    template <class T>
    T* find() const {
        const auto it = entries_.find(std::type_index(typeid(T)));
        return it == entries_.end() ? nullptr : static_cast<T*>(it->second);
    }

    template <class T>
    T& get() const {
        if (T* object = find<T>()) return *object;
        throw std::invalid_argument(std::string("Service not provided: ") + typeid(T).name());
    }

private:
    std::unordered_map<std::type_index, void*> entries_;
};

}  // namespace kavro
