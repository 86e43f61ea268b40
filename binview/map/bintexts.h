#pragma once
// What a walk over many rows works out once per bin text. The store shares one text object
// among the rows of a bin, so the texts met are kept by their storage (an open-addressed table,
// a few instructions a row) and the work runs once per text object.

#include <QString>

#include <vector>

namespace binview {

template <typename Value> class PerBinText {
public:
    // work(bin) gives the value of a text met for the first time.
    template <typename Work> const Value &operator()(const QString &bin, Work &&work)
    {
        if (slots_.empty())
            slots_.resize(128);
        const quintptr data = reinterpret_cast<quintptr>(bin.constData());
        size_t mask = slots_.size() - 1;
        size_t i = static_cast<size_t>((quint64(data) * 0x9E3779B97F4A7C15u) >> 32) & mask;
        for (;; i = (i + 1) & mask) {
            Slot &slot = slots_[i];
            if (slot.data == data && slot.size == bin.size())
                return slot.value;
            if (slot.size < 0)
                break;
        }
        if (2 * (used_ + 1) > slots_.size()) {
            grow();
            mask = slots_.size() - 1;
            i = static_cast<size_t>((quint64(data) * 0x9E3779B97F4A7C15u) >> 32) & mask;
            while (slots_[i].size >= 0)
                i = (i + 1) & mask;
        }
        ++used_;
        slots_[i] = {data, bin.size(), work(bin)};
        return slots_[i].value;
    }

private:
    struct Slot {
        quintptr data = 0;
        qsizetype size = -1; // -1: free
        Value value{};
    };
    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (Slot &slot : old) {
            if (slot.size < 0)
                continue;
            size_t i = static_cast<size_t>((quint64(slot.data) * 0x9E3779B97F4A7C15u) >> 32) & mask;
            while (slots_[i].size >= 0)
                i = (i + 1) & mask;
            slots_[i] = std::move(slot);
        }
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

} // namespace binview
