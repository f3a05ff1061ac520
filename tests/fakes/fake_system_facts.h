/*
 * Implements SystemFacts from public fields: environment, memory, processor count and drives by
 * letter. The drive mask is built from the map's letters plus extra_drive_bits. Per-root queries
 * answer only for roots of the form "X:\" whose letter is in the map.
 */
#pragma once
// Kernel facts for tests: plain fields the test fills in.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/ports/system_facts.h"

namespace tovrin::testing {

class FakeSystemFacts : public SystemFacts {
public:
    struct Drive {
        unsigned type = DRIVE_TYPE_FIXED;
        std::optional<DiskSpace> space;
        std::optional<std::string> label;
    };

    std::map<std::string, std::string> env;
    std::optional<MemoryStatus> memory;
    std::optional<unsigned> processors;
    std::map<char, Drive> drives;         // by letter
    std::uint32_t extra_drive_bits = 0;   // bits beyond Z that a faulty mask might carry

    std::optional<std::string> environment_variable(const std::string& name) const override {
        const auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    }
    std::optional<MemoryStatus> memory_status() const override { return memory; }
    std::optional<unsigned> logical_processor_count() const override { return processors; }
    std::uint32_t logical_drives() const override {
        std::uint32_t mask = extra_drive_bits;
        // Letter 'A' sets bit 0 and 'C' sets bit 2, so drives A and C give mask 0b101 = 5.
        for (const auto& [letter, drive] : drives) mask |= std::uint32_t{1} << (letter - 'A');
        return mask;
    }
    unsigned drive_type(const std::string& root) const override {
        const Drive* d = find(root);
        // A root that is not known reports DRIVE_TYPE_NO_ROOT_DIR.
        return d ? d->type : DRIVE_TYPE_NO_ROOT_DIR;
    }
    std::optional<DiskSpace> disk_free_space(const std::string& root) const override {
        const Drive* d = find(root);
        return d ? d->space : std::nullopt;
    }
    std::optional<std::string> volume_label(const std::string& root) const override {
        const Drive* d = find(root);
        return d ? d->label : std::nullopt;
    }

private:
    // Only roots written the Windows way ("C:\") are known.
    const Drive* find(const std::string& root) const {
        // "C:", "C:/" and "C:\x" are all rejected. The letter lookup is case-sensitive, so "c:\"
        // misses a drive stored as 'C'.
        if (root.size() != 3 || root[1] != ':' || root[2] != '\\') return nullptr;
        const auto it = drives.find(root[0]);
        return it == drives.end() ? nullptr : &it->second;
    }
};

}  // namespace tovrin::testing
