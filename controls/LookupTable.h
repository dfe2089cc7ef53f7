#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace zevo
{

// A function of x sampled at n points over [x0, x1], read back by linear interpolation. The table holds
// two more entries than samples, both copies of the last one, so a reading just past the end stays
// flat. Copies share the table. Built on one thread, then read on any.
template <class X, class Y>
class LookupTable
{
public:
    // Fewer than two points count as two; an empty or reversed domain as [x0, x0 + 1].
    LookupTable(uint32_t n, X x0, X x1)
        : n_(n < 2 ? 2 : n), x0_(x0), x1_(x1 > x0 ? x1 : x0 + X(1)), indexScale_(X(n_ - 1) / (x1_ - x0_))
    {
    }
    LookupTable(const LookupTable&) = default;
    LookupTable& operator=(const LookupTable&) = default;
    virtual ~LookupTable() = default;

    // A new zeroed table, its first n entries from fill, the last of them copied twice behind; then
    // built().
    virtual void build() { make(true); }
    // The same into a table that is not zeroed first.
    virtual void rebuild() { make(false); }
    // Called once a table has been made.
    virtual void built() {}
    virtual Y value(X x) const = 0;
    // Entry i takes value(x0 + i / (n - 1) x (x1 - x0)).
    virtual void fill(Y* out) const
    {
        for (uint32_t i = 0; i < n_; ++i)
            out[i] = value(x0_ + X(i) / X(n_ - 1) * (x1_ - x0_));
    }

    // The linear interpolation at x between the two entries around it (the segment below the nearest
    // entry), the first and the last segment extended beyond the domain; 0 before a build.
    Y interpolate(X x) const
    {
        if (!table_)
            return Y(0);
        const X t = (x - x0_) * indexScale_;
        // The segment's first entry: t - 0.5 to the nearest, halves to the even neighbour.
        X rounded = std::nearbyint(t - X(0.5));
        int64_t j = std::isfinite(rounded) && rounded > X(0) ? int64_t(std::min<X>(rounded, X(n_))) : 0;
        if (j + 1 >= int64_t(n_))
            j = int64_t(n_) - 2;
        const Y* s = table_.get();
        return s[j] + Y(t - X(j)) * (s[j + 1] - s[j]);
    }

    uint32_t getSize() const { return n_; }
    X getLower() const { return x0_; }
    X getUpper() const { return x1_; }
    X getIndexScale() const { return indexScale_; }
    // Null before a build; n + 2 entries.
    const Y* getTable() const { return table_.get(); }

private:
    void make(bool zeroed)
    {
        std::shared_ptr<Y[]> table(zeroed ? new Y[n_ + 2]() : new Y[n_ + 2]);
        fill(table.get());
        table[n_] = table[n_ - 1];
        table[n_ + 1] = table[n_ - 1];
        table_ = std::move(table);
        built();
    }

    uint32_t n_;
    X x0_;
    X x1_;
    X indexScale_;
    std::shared_ptr<Y[]> table_;
};

// A table over an existing array: n is its length, the domain [0, n - 1] (so x is an index), each
// point the element at the nearest index. Fewer than two elements repeat the one there is (0 for none).
template <class X, class Y>
class LookupTableData : public LookupTable<X, Y>
{
public:
    explicit LookupTableData(std::vector<Y> data)
        : LookupTable<X, Y>(uint32_t(data.size()), X(0), X(data.size() < 2 ? 1 : data.size() - 1)),
          data_(std::move(data))
    {
        if (data_.empty())
            data_.push_back(Y(0));
        while (data_.size() < 2)
            data_.push_back(data_.back());
    }

    Y value(X x) const override
    {
        const X rounded = std::nearbyint(x);
        if (!(rounded > X(0)))
            return data_.front();
        const size_t i = rounded >= X(data_.size() - 1) ? data_.size() - 1 : size_t(rounded);
        return data_[i];
    }
    void fill(Y* out) const override
    {
        for (size_t i = 0; i < data_.size(); ++i)
            out[i] = data_[i];
    }

private:
    std::vector<Y> data_;
};

} // namespace zevo
