"""Writes the zip archives of the zip check's tests into a folder.

Usage: zip_fixtures.py <folder>

Each archive is written by Python's zipfile in one of the forms writers
produce, then checked byte by byte for the records its name promises, so a
change in zipfile cannot quietly turn one form into another. Exits non-zero,
with the reason, when a check fails.

  central-zip64.zip         three deflated entries written as a stream (data
                            descriptors, local sizes 0); every central size
                            0xFFFFFFFF with the real one in a zip64 field;
                            a zip64 end record and its locator; the last
                            entry's compressed data and what it expands to
                            are each more than 64 KiB
  central-zip64-stored.zip  the same form, a deflated entry, then a stored
                            one of more than 64 KiB
  central-zip64-run.zip     the same form, one deflated entry of zero bytes
                            whose compressed data is used up before its
                            first 64 KiB are out: the last match is still
                            to be copied
  zip64-headers.zip         zip64 sizes in the local and the central headers,
                            no data descriptors, a deflated and a stored entry
  zip64-offsets.zip         every central size and offset 0xFFFFFFFF with the
                            real one in a zip64 field, while the local
                            headers give the sizes in 32 bits, no data
                            descriptors; a deflated entry of more than 64 KiB
  zip64-offsets-stream.zip  the same, written as a stream
  zip64-offset-only.zip     a stored entry at offset 0 without a zip64 field,
                            then two whose offsets alone are in zip64 fields
  central-zip64-local-32.zip  zip64 sizes in the central headers, the same
                            sizes in 32 bits in the local headers, no data
                            descriptors, 32-bit offsets
  central-zip64-no-end.zip  a stream of one deflated entry whose central
                            sizes are in a zip64 field, without a zip64 end
                            record
  beyond-4gib.zip           a hole of 4 GiB, then an archive of two entries
                            whose offsets are in zip64 fields; not written
                            where the file system holds no hole
  local-zip64.zip           zip64 sizes in the local headers only
  data-descriptors.zip      a stream with 32-bit data descriptors
  data-descriptors-zip64.zip  a stream with zip64 local headers and 64-bit
                            data descriptors
  65535-entries.zip         the most entries the end record holds; no zip64
                            end record
  65536-entries.zip         one more: the count is in a zip64 end record
  empty.zip                 no entries: the end record alone
"""

import io
import os
import random
import struct
import sys
import zipfile
import zlib

MARKER = 0xFFFFFFFF
DESCRIPTOR_FLAG = 0x08
ZIP64_END = b"PK\x06\x06"
ZIP64_LOCATOR = b"PK\x06\x07"


class Stream:
    """A file that cannot seek, as zipfile sees a pipe: it then writes data
    descriptors after each entry."""

    def __init__(self, raw):
        self.raw = raw

    def write(self, data):
        return self.raw.write(data)

    def flush(self):
        self.raw.flush()


def text(size, seed):
    words = [b"wall ", b"door ", b"pipe ", b"duct ", b"level ", b"12.5 ", b"room "]
    rnd = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        out += words[rnd.randrange(len(words))]
    return bytes(out[:size])


def noise(size, seed):
    return random.Random(seed).randbytes(size)


def write(path, entries, stream=False, zip64_local=False, zip64_central=None):
    """Writes `entries` (name, bytes, method). zipfile moves a size or an
    offset to a zip64 field when it exceeds its limit: with zip64_local the
    limit is 0 while the entries are written, so each local header has one
    (and a stream 64-bit data descriptors). zip64_central sets it for the
    directory alone, so the local headers keep what they were written with:
    "sizes", the largest offset, moves every central size and no offset;
    "offsets", the largest size, moves every offset beyond it and no size;
    "all", -1, moves every size and offset; "sizes-no-end", where the
    directory starts, moves every size larger than that and writes no zip64
    end record."""
    limit = zipfile.ZIP64_LIMIT
    try:
        with open(path, "wb") as raw:
            archive = zipfile.ZipFile(Stream(raw) if stream else raw, "w", allowZip64=True)
            if zip64_local:
                zipfile.ZIP64_LIMIT = 0
            for name, data, method in entries:
                info = zipfile.ZipInfo(name, (2024, 5, 17, 12, 0, 0))
                info.compress_type = method
                with archive.open(info, "w", force_zip64=zip64_local) as out:
                    out.write(data)
            zipfile.ZIP64_LIMIT = limit
            if zip64_central == "sizes":
                zipfile.ZIP64_LIMIT = max(i.header_offset for i in archive.filelist)
                if min(i.file_size for i in archive.filelist) <= zipfile.ZIP64_LIMIT:
                    sys.exit(f"{path}: an entry is too small for zip64 sizes")
            elif zip64_central == "offsets":
                zipfile.ZIP64_LIMIT = max(max(i.file_size, i.compress_size)
                                          for i in archive.filelist)
            elif zip64_central == "all":
                zipfile.ZIP64_LIMIT = -1
            elif zip64_central == "sizes-no-end":
                zipfile.ZIP64_LIMIT = archive.fp.tell()
            archive.close()
    finally:
        zipfile.ZIP64_LIMIT = limit


def records(path):
    """The raw local and central header fields of every entry, and the
    bytes before the end record."""
    with open(path, "rb") as f:
        data = f.read()
    archive = zipfile.ZipFile(path)
    if archive.testzip() is not None:
        sys.exit(f"{path}: zipfile finds it damaged")
    central = []
    at = archive.start_dir
    for _ in archive.infolist():
        fields = struct.unpack(zipfile.structCentralDir, data[at:at + 46])
        name_size, extra_size, comment_size = fields[12], fields[13], fields[14]
        extra = data[at + 46 + name_size:at + 46 + name_size + extra_size]
        central.append({"flags": fields[5], "compressed": fields[10],
                        "uncompressed": fields[11], "offset": fields[18], "extra": extra})
        at += 46 + name_size + extra_size + comment_size
    local = []
    for info in archive.infolist():
        fields = struct.unpack(zipfile.structFileHeader,
                               data[info.header_offset:info.header_offset + 30])
        local.append({"flags": fields[3], "crc": fields[7], "compressed": fields[8],
                      "uncompressed": fields[9], "extra_size": fields[11],
                      "real": (info.CRC, info.compress_size, info.file_size),
                      "data_end": info.header_offset + 30 + fields[10] + fields[11]
                      + info.compress_size})
    # What follows each entry's data up to the next record: its data
    # descriptor, if any.
    starts = [e["data_end"] for e in local]
    nexts = [i.header_offset for i in archive.infolist()][1:] + [archive.start_dir]
    for entry, start, following in zip(local, starts, nexts):
        entry["descriptor"] = data[start:following]
    end = data.rfind(b"PK\x05\x06")
    return local, central, data[:end]


def expect(path, condition, what):
    if not condition:
        sys.exit(f"{path}: {what}")


def zip64_field(extra, values):
    """True when `extra` is a zip64 field of `values` 64-bit values alone."""
    return extra[:4] == struct.pack("<HH", 1, 8 * values) and len(extra) == 4 + 8 * values


def has_zip64_end(head):
    """True when `head`, the bytes before the end record, ends in a zip64
    end record (56 bytes) and its locator (20 bytes)."""
    return head[-20:-16] == ZIP64_LOCATOR and head[-76:-72] == ZIP64_END


def check_central_zip64(path, stream):
    local, central, head = records(path)
    for entry in central:
        expect(path, entry["compressed"] == MARKER and entry["uncompressed"] == MARKER,
               "a central size is not 0xFFFFFFFF")
        expect(path, entry["offset"] != MARKER, "an offset is in the zip64 field")
        expect(path, zip64_field(entry["extra"], 2), "a zip64 field is not the two sizes")
    for entry in local:
        expect(path, bool(entry["flags"] & DESCRIPTOR_FLAG) == stream,
               "data descriptors are not as asked")
    expect(path, has_zip64_end(head), "no zip64 end record and locator before the end record")


def check_local_32_bit(path, local):
    """Each local header gives the entry's CRC and sizes in 32 bits, with no
    data descriptor."""
    for entry in local:
        expect(path, not entry["flags"] & DESCRIPTOR_FLAG, "a data descriptor")
        expect(path, (entry["crc"], entry["compressed"], entry["uncompressed"]) == entry["real"],
               "a local header does not hold the entry's CRC and sizes")


def check_zip64_offsets(path, stream):
    local, central, _ = records(path)
    for entry in central:
        expect(path, (entry["compressed"], entry["uncompressed"], entry["offset"])
               == (MARKER, MARKER, MARKER), "a central size or offset is not 0xFFFFFFFF")
        expect(path, zip64_field(entry["extra"], 3),
               "a zip64 field is not the two sizes and the offset")
    if stream:
        expect(path, all(e["flags"] & DESCRIPTOR_FLAG for e in local), "no data descriptor")
    else:
        check_local_32_bit(path, local)


def write_beyond_4_gib(path):
    """Two entries 4 GiB into the file, after a stub of zero bytes that the
    file holds as a hole: zipfile appends the archive to a file that is none
    and gives their offsets, counted from the file's start, in zip64 fields.
    Writes nothing where the file system cannot hold the hole."""
    try:
        with open(path, "wb") as f:
            f.truncate(4 << 30)
        if os.stat(path).st_blocks * 512 > 1 << 20:
            raise OSError("no hole")
    except OSError:
        os.remove(path)
        print(f"{path}: not written: the file system holds no 4 GiB hole")
        return
    with open(path, "r+b") as f:
        with zipfile.ZipFile(f, "a") as archive:
            for name, data, method in (("a.txt", text(5000, 21), zipfile.ZIP_DEFLATED),
                                       ("b.bin", noise(3000, 22), zipfile.ZIP_STORED)):
                info = zipfile.ZipInfo(name, (2024, 5, 17, 12, 0, 0))
                info.compress_type = method
                archive.writestr(info, data)
    # Read through zipfile, never whole: the sizes fit 32 bits, so a zip64
    # field of one value holds the offset.
    with zipfile.ZipFile(path) as archive:
        expect(path, archive.testzip() is None, "zipfile finds it damaged")
        for info in archive.infolist():
            expect(path, info.header_offset >= 4 << 30 and zip64_field(info.extra, 1),
                   "an offset is not in a zip64 field alone")


def main():
    folder = sys.argv[1]
    deflated, stored = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED

    def at(name):
        return os.path.join(folder, name)

    path = at("central-zip64.zip")
    write(path, [("a.txt", text(5000, 1), deflated), ("b.txt", text(6000, 2), deflated),
                 ("c.txt", text(300000, 3) + noise(80000, 12), deflated)],
          stream=True, zip64_central="sizes")
    check_central_zip64(path, stream=True)

    path = at("central-zip64-stored.zip")
    write(path, [("a.txt", text(5000, 4), deflated), ("b.bin", noise(100000, 5), stored)],
          stream=True, zip64_central="sizes")
    check_central_zip64(path, stream=True)

    # zipfile's deflate stream: raw, at the default level.
    def deflated_data(data):
        compressor = zlib.compressobj(zlib.Z_DEFAULT_COMPRESSION, zlib.DEFLATED, -15)
        return compressor.compress(data) + compressor.flush()

    def used_up_early(stream):
        inflater = zlib.decompressobj(-15)
        out = inflater.decompress(stream, 64 * 1024)
        return len(out) == 64 * 1024 and not inflater.unconsumed_tail and not inflater.eof

    path = at("central-zip64-run.zip")
    run = next((bytes(n) for n in range(64 * 1024 + 1, 66 * 1024)
                if used_up_early(deflated_data(bytes(n)))), None)
    expect(path, run is not None, "no run of zeros whose data is used up early")
    write(path, [("zeros.bin", run, deflated)], stream=True, zip64_central="sizes")
    check_central_zip64(path, stream=True)
    with zipfile.ZipFile(path) as archive, open(path, "rb") as f:
        info = archive.infolist()[0]
        f.seek(info.header_offset + 26)
        name_size, extra_size = struct.unpack("<HH", f.read(4))
        f.seek(name_size + extra_size, os.SEEK_CUR)
        expect(path, used_up_early(f.read(info.compress_size)),
               "the entry's data is not used up early")

    path = at("zip64-headers.zip")
    write(path, [("a.txt", text(5000, 6), deflated), ("b.bin", noise(70000, 7), stored)],
          zip64_local=True, zip64_central="sizes")
    local, central, _ = records(path)
    for entry in local:
        expect(path, entry["compressed"] == MARKER and entry["uncompressed"] == MARKER
               and entry["extra_size"] == 20, "a local header has no zip64 sizes")
        expect(path, not entry["flags"] & DESCRIPTOR_FLAG, "a data descriptor")
    expect(path, all(e["uncompressed"] == MARKER for e in central), "a central size is 32-bit")

    # Every size and offset of the directory in zip64 fields, while the
    # local headers give the sizes in 32 bits, or leave them to data
    # descriptors.
    for name, stream in (("zip64-offsets.zip", False), ("zip64-offsets-stream.zip", True)):
        path = at(name)
        write(path, [("a.txt", text(5000, 13), deflated), ("b.bin", noise(3000, 14), stored),
                     ("c.txt", text(70000, 15), deflated)], stream=stream, zip64_central="all")
        check_zip64_offsets(path, stream)

    # A stored entry at offset 0 as it is, the offsets of the two after it
    # in zip64 fields, every size in 32 bits.
    path = at("zip64-offset-only.zip")
    write(path, [("a.bin", noise(3000, 16), stored), ("b.txt", text(2000, 17), deflated),
                 ("c.bin", noise(100, 18), stored)], zip64_central="offsets")
    local, central, _ = records(path)
    expect(path, central[0]["offset"] == 0 and not central[0]["extra"], "the first entry moved")
    for entry in central[1:]:
        expect(path, entry["offset"] == MARKER and entry["uncompressed"] != MARKER
               and zip64_field(entry["extra"], 1), "an offset is not in a zip64 field alone")
    check_local_32_bit(path, local)

    # zip64 sizes in the central headers, the same sizes in 32 bits in the
    # local headers.
    path = at("central-zip64-local-32.zip")
    write(path, [("a.txt", text(5000, 19), deflated), ("b.bin", noise(4000, 20), stored)],
          zip64_central="sizes")
    local, central, _ = records(path)
    for entry in central:
        expect(path, entry["uncompressed"] == MARKER and entry["offset"] != MARKER
               and zip64_field(entry["extra"], 2), "a central header has no zip64 sizes")
    check_local_32_bit(path, local)

    # A stream whose one entry of zeros is larger than the whole archive
    # before its directory: its central sizes move to a zip64 field, and the
    # directory's offset needs no zip64 end record, so an archive made of
    # bytes before it still opens and walks.
    path = at("central-zip64-no-end.zip")
    write(path, [("zeros.bin", bytes(200000), deflated)], stream=True,
          zip64_central="sizes-no-end")
    local, central, head = records(path)
    expect(path, central[0]["uncompressed"] == MARKER and zip64_field(central[0]["extra"], 2),
           "the central header has no zip64 sizes")
    expect(path, local[0]["flags"] & DESCRIPTOR_FLAG, "no data descriptor")
    expect(path, not has_zip64_end(head), "a zip64 end record")

    write_beyond_4_gib(at("beyond-4gib.zip"))

    path = at("local-zip64.zip")
    write(path, [("a.txt", text(5000, 8), deflated), ("b.bin", noise(3000, 9), stored)],
          zip64_local=True)
    local, central, _ = records(path)
    expect(path, all(e["uncompressed"] == MARKER and e["extra_size"] == 20 for e in local),
           "a local header has no zip64 sizes")
    expect(path, all(e["uncompressed"] != MARKER and not e["extra"] for e in central),
           "a central header has zip64 sizes")

    for name, zip64 in (("data-descriptors.zip", False), ("data-descriptors-zip64.zip", True)):
        path = at(name)
        write(path, [("a.txt", text(5000, 10), deflated), ("b.bin", noise(3000, 11), stored)],
              stream=True, zip64_local=zip64)
        local, central, _ = records(path)
        expect(path, all(e["flags"] & DESCRIPTOR_FLAG for e in local), "no data descriptor")
        # Signature, CRC and two sizes of 4 or 8 bytes.
        expect(path, all(len(e["descriptor"]) == (24 if zip64 else 16) for e in local),
               "the data descriptors are not as asked")
        expect(path, all(e["uncompressed"] != MARKER for e in central),
               "a central header has zip64 sizes")

    # Written in memory, where zipfile's seek for every entry costs no system
    # call; one more entry appended is far quicker than a second archive.
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for i in range(65535):
            archive.writestr(zipfile.ZipInfo(f"{i}", (2024, 5, 17, 12, 0, 0)), b"x")
    with open(at("65535-entries.zip"), "wb") as f:
        f.write(buffer.getvalue())
    with zipfile.ZipFile(buffer, "a") as archive:
        archive.writestr(zipfile.ZipInfo("65535", (2024, 5, 17, 12, 0, 0)), b"x")
    with open(at("65536-entries.zip"), "wb") as f:
        f.write(buffer.getvalue())
    for count in (65535, 65536):
        path = at(f"{count}-entries.zip")
        with open(path, "rb") as f:
            f.seek(-22 - 76, os.SEEK_END)
            tail = f.read()
        expect(path, tail[-22:-18] == b"PK\x05\x06", "the archive has a comment")
        expect(path, has_zip64_end(tail[:-22]) == (count > 65535),
               "the zip64 end record is not as the count needs")

    path = at("empty.zip")
    zipfile.ZipFile(path, "w").close()
    expect(path, os.path.getsize(path) == 22, "more than an end record")


if __name__ == "__main__":
    main()
