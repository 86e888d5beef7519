#!/usr/bin/env python3
"""Seeds of the lzma_document fuzz target that reach past the header.

Files as streaming compressors write them (the size unknown, all ones, and an
end marker), made by Python's lzma module; and streams for the target's second
reading, which puts the input behind a valid header: a first byte picking the
stated size (its index in the target's stated_sizes, modulo their count),
then for "size from the input" two bytes of size, then the raw stream, taken
from the seeds our own encoder wrote. Run from this folder; writes into
corpus/lzma_document/.
"""
import lzma
import pathlib

corpus = pathlib.Path(__file__).parent / "corpus" / "lzma_document"

# Indexes into stated_sizes in lzma_document_fuzz.cpp.
SIZE_0, SIZE_AT_BOUND, SIZE_ABOVE_BOUND, UNKNOWN, FROM_INPUT = 0, 5, 6, 8, 9

text = b"".join(b'<Row Zone="%d" Name="Zone %d"/>\r\n' % (n, n) for n in range(1, 200))


def write(name, data):
    (corpus / name).write_bytes(data)


def stream_of(seed):
    data = (corpus / seed).read_bytes()
    return int.from_bytes(data[5:13], "little"), data[13:]


write("unknown_size_text", lzma.compress(text, format=lzma.FORMAT_ALONE))
write("unknown_size_empty", lzma.compress(b"", format=lzma.FORMAT_ALONE))

alone_stream = lzma.compress(text, format=lzma.FORMAT_ALONE)[13:]
write("framed_unknown_size", bytes([UNKNOWN]) + alone_stream)
write("framed_unknown_size_cut", bytes([UNKNOWN]) + alone_stream[: len(alone_stream) // 2])

size, stream = stream_of("repeated_rows")
write("framed_exact_size", bytes([FROM_INPUT]) + size.to_bytes(2, "little") + stream)
write("framed_one_byte_short", bytes([FROM_INPUT]) + (size - 1).to_bytes(2, "little") + stream)
write("framed_one_byte_over", bytes([FROM_INPUT]) + (size + 1).to_bytes(2, "little") + stream)
write("framed_at_the_bound", bytes([SIZE_AT_BOUND]) + stream)
write("framed_above_the_bound", bytes([SIZE_ABOVE_BOUND]) + stream)
write("framed_empty", bytes([SIZE_0]) + stream_of("empty_document")[1])
