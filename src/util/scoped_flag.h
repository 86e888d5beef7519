#pragma once

namespace zk46 {

// Sets a bool for the lifetime of a scope and puts the earlier value back,
// also when an exception leaves the scope. Guards nest: only the outermost
// one clears the flag.
class Tscoped_flag {
public:
    explicit Tscoped_flag(bool& flag) : saved(flag), flag(flag) { flag = true; }
    ~Tscoped_flag() { flag = saved; }

    Tscoped_flag(const Tscoped_flag&) = delete;
    Tscoped_flag& operator=(const Tscoped_flag&) = delete;

private:
    bool saved;
    bool& flag;
};

}  // namespace zk46
