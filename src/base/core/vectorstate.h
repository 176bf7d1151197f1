#pragma once

// A thread made on Linux starts with a copy of its creator's vector
// registers. When the creator had just run AVX code that left the upper
// halves of the YMM registers in use (the GUI thread after Qt's drawing),
// every SSE instruction of the new thread pays for merging them until
// something clears them: floating-point work on such a thread runs at about
// half its speed. Called at the start of that work; it costs one
// instruction.
void clearUpperVectorState();
