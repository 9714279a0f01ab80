// MS-DOS memory blocks (functions 48h and 49h) from the host heap, within a limit of
// paragraphs. Writes the block table and the limit alone.
#include "platform/dos/files_internal.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

constexpr uint32_t DEFAULT_MEMORY_PARAGRAPHS = 0xA000;   // 640 KB

uint32_t memory_limit = DEFAULT_MEMORY_PARAGRAPHS;
uint32_t memory_used = 0;
std::map<void*, uint32_t> memory_blocks;

}  // namespace

DosError dos_allocate_memory(uint16_t paragraphs, void*& block, uint16_t& largest) {
    const uint32_t free_paragraphs = memory_limit > memory_used ? memory_limit - memory_used : 0;
    largest = uint16_t(std::min<uint32_t>(free_paragraphs, 0xFFFF));
    if (paragraphs == 0 || paragraphs > free_paragraphs)
        return DOS_ERR_INSUFFICIENT_MEMORY;
    block = std::malloc(size_t(paragraphs) * 16);   // not cleared, as MS-DOS gives it: callers fill it first
    if (!block)
        return DOS_ERR_INSUFFICIENT_MEMORY;
    memory_blocks[block] = paragraphs;
    memory_used += paragraphs;
    return DOS_OK;
}

DosError dos_free_memory(void* block) {
    const auto it = memory_blocks.find(block);
    if (it == memory_blocks.end())
        return DOS_ERR_INVALID_BLOCK;
    memory_used -= it->second;
    memory_blocks.erase(it);
    std::free(block);
    return DOS_OK;
}

void set_dos_memory_limit(uint32_t paragraphs) { memory_limit = paragraphs; }

void reset_memory_blocks() {
    for (const auto& [block, paragraphs] : memory_blocks)
        std::free(block);
    memory_blocks.clear();
    memory_used = 0;
    memory_limit = DEFAULT_MEMORY_PARAGRAPHS;
}
