#pragma once
// The decoder process's answers to the program's requests about phone and camera photos (opCamera,
// opCameraSize, opCameraMetadata): the file behind the descriptor is mapped read-only and handed to
// libheif (HeifDecode) or LibRaw (RawDecode) as the request's road says, and the reply is written back.
#include "platform/sandbox/DecoderProtocol.h"
#include <cstddef>
#include <cstdint>

namespace camerarequests {

// The libraries' one-time set-up, before the filter goes on: at most `threads` threads per decode.
void initialise(int threads);
// The threads one decode may run at once (what the CPU-time limit of a request is multiplied by).
int threadsPerDecode();

using Send = bool (*)(const void* data, size_t size);
// Answers one request for the file behind fd, refused or with its result. False when the program could
// not be answered (it has gone): the process ends then.
bool answer(const sandbox::protocol::Request& req, int fd, int64_t limitBytes, Send send);

}
