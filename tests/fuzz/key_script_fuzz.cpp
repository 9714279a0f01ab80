// Fuzzes the key-script reader of the headless frontend: any text parses into tokens or is
// refused with a message, never read outside the script.
#include "platform/headless/key_script.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptToken> tokens;
    std::string error;
    if (!parse_key_script(script, tokens, error) && error.empty())
        std::abort();   // a refusal always says why
    for (const ScriptToken& token : tokens)
        if (token.kind == ScriptTokenKind::Wait && token.frames < 0)
            std::abort();
    return 0;
}
