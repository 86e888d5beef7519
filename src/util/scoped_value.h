#pragma once

#include <utility>

namespace zk46 {

// Gives a variable a value for the lifetime of a scope and puts the earlier
// value back, also when an exception leaves the scope.
template <typename T>
class Tscoped_value {
public:
    Tscoped_value(T& variable, T value) : variable(variable), saved(std::move(variable))
    {
        variable = std::move(value);
    }
    ~Tscoped_value() { variable = std::move(saved); }

    Tscoped_value(const Tscoped_value&) = delete;
    Tscoped_value& operator=(const Tscoped_value&) = delete;

private:
    T& variable;
    T saved;
};

}  // namespace zk46
