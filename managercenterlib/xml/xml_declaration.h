// The XML declaration of the library's documents.
#pragma once

namespace xml {

// Every XML body begins with exactly this text, and received bodies are found by it.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";

}  // namespace xml
