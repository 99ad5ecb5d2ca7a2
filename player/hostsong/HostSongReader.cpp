/*
 * Turns a saved song into a HostSong by loading the section directory first, then fetching one
 * section at a time into memory and walking it field by field. The order of sections is fixed by
 * what they need: layouts give the widths of each machine's saved values, machines and wires give
 * the size of a pattern, and wires and sequence tracks refer to machines by number. Where the
 * format leaves two forms possible, the second is tried only after the first has failed. Errors
 * travel as a thrown ReadError up to the public entry point, which makes them a failed result,
 * while oddities that can be read past become notes in the song.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "player/hostsong/HostSong.h"
#include "player/report/ByteReader.h"
#include "player/song/Tempo.h"

namespace player::hostsong {
namespace {

constexpr size_t kSlots = 31;
// A slot is a four-byte name, a four-byte offset and a four-byte size, so the header takes 8 + 31
// × 12 = 380 bytes.
constexpr size_t kHeaderSize = 8 + kSlots * 12;  // "Buzz", the entry count, the slots

// The bytes of one section, read front to back through a ByteReader over
// them; a failure names the section and the file offset.
class SectionReader : public ByteReader {
public:
    // `place` names the bytes in errors: "header" or "section NAME".
    SectionReader(std::string place, uint32_t fileOffset, std::vector<uint8_t> bytes)
        : ByteReader(std::move(place), fileOffset), bytes_(std::move(bytes)) {
        // The view can only be set here in the body: the base class is constructed before bytes_,
        // so its constructor has no bytes to look at yet.
        View(bytes_.data(), bytes_.size());
    }
    // Moved, its bytes stay where they are; a copy would read another's.
    SectionReader(SectionReader&&) = default;
    SectionReader(const SectionReader&) = delete;

private:
    // Owns what the base class's view points into; resizing or replacing it after construction
    // would leave that view dangling.
    std::vector<uint8_t> bytes_;
};

// Reads a section in the form its notes give (`read(true)`) and, if that
// does not walk it exactly and `otherFormPossible()`, in the other form. When
// neither does, the first form's error is the one told. False if the other
// form held.
template <typename OtherFormPossible, typename Read>
bool ReadEitherForm(SectionReader& section, OtherFormPossible otherFormPossible, Read read) {
    // `read` must end by checking that the section is used up, or a form that stops short would
    // pass for the right one. It runs twice at worst, so a failed first run must leave nothing
    // behind that the second does not overwrite.
    try {
        read(true);
        return true;
    } catch (const ReadError& first) {
        // Asked only after the failure, because the first reading may itself find out whether the
        // other form is possible.
        if (!otherFormPossible()) throw;
        section.Rewind();
        try {
            read(false);
        } catch (const ReadError&) {
            // Names `first` on purpose: a bare throw in this inner handler would pass on the
            // second form's error instead.
            throw first;
        }
        return false;
    }
}

struct DirectoryEntry {
    uint32_t offset, size;
};

// The width of one row of these parameters, without padding: the master's two words and one byte
// make 5. An empty list gives 0.
size_t RowBytes(const std::vector<Parameter>& parameters) {
    size_t bytes = 0;
    for (const Parameter& parameter : parameters) bytes += host::ValueBytes(parameter.type);
    return bytes;
}

// The layout the master has in every song; its saved state needs it.
std::vector<Parameter> MasterLayout() {
    // Order and types matter here, since ReadMachines takes the saved values in this order and at
    // these widths; a change would shift everything read after them.
    return {{kWordType, "Volume", 0, 0x4000, 0xFFFF, 2, 0, ""},
            {kWordType, "BPM", kMinBeatsPerMinute, kMaxBeatsPerMinute, 0xFFFF, 2, kHostDefaultTempo.beatsPerMinute, ""},
            {kByteType, "TPB", kMinTicksPerBeat, kMaxTicksPerBeat, 0xFF, 2, kHostDefaultTempo.ticksPerBeat, ""}};
}

// The parameters described for one machine name. `tracks` lists the parameters of a single track,
// not the tracks themselves.
struct Layout {
    std::string name;
    std::vector<Parameter> globals, tracks;
};

// Good for one Run only, which moves the song out. It keeps references to the stream and the
// layout, so both must outlive it.
class Reader {
public:
    Reader(std::istream& file, const std::vector<Parameter>& ownLayout) : file_(file), ownLayout_(ownLayout) {}

    HostSong Run() {
        ReadDirectory();
        // The version and the layouts are optional. Without "PARA" the list of layouts stays empty
        // and LayoutFor falls back on the built-in ones; the four sections below must be there.
        if (auto version = Section("BVER")) song_.version = version->Text("the version text");
        if (auto layouts = Section("PARA")) ReadLayouts(*layouts);
        ReadMachines(Required("MACH"));
        ReadWires(Required("CONN"));
        ReadPatterns(Required("PATT"));
        ReadSequence(Required("SEQU"));
        return std::move(song_);
    }

private:
    // Checks every named slot against the file size before any section is loaded, so that
    // ReadBytes is never asked for a buffer larger than the file.
    void ReadDirectory() {
        file_.seekg(0, std::ios::end);
        std::streamoff end = file_.tellg();
        // A stream that cannot tell its position gives -1, which becomes size 0 and ends in the
        // "file ends there" error below.
        fileSize_ = end < 0 ? 0 : static_cast<uint64_t>(end);
        if (fileSize_ < kHeaderSize)
            throw ReadError{"header, byte " + std::to_string(fileSize_),
                            "the file ends there, before the " + std::to_string(kHeaderSize) +
                                " bytes of the header and section directory"};
        SectionReader header("header", 0, ReadBytes("header", 0, kHeaderSize));
        // The dword is read low byte first: 42 75 7A 7A in the file.
        if (header.Dword("the mark") != 0x7A7A7542)  // "Buzz"
            header.Fail("the file does not start with \"Buzz\": it is not a song saved by the host");
        uint32_t count = header.Dword("the number of sections");
        if (count > kSlots)
            song_.notes.push_back("the section directory claims " + std::to_string(count) +
                                  " entries; only the first 31 can exist");
        for (size_t slot = 0; slot < std::min<size_t>(count, kSlots); ++slot) {
            // Taken before the slot is read, so that an error points at the slot's first byte:
            // slot 2 starts at 8 + 2 × 12 = 32.
            uint32_t at = static_cast<uint32_t>(header.Position());
            char name[5] = {};
            for (int i = 0; i < 4; ++i) name[i] = static_cast<char>(header.Byte("a section name"));
            uint32_t offset = header.Dword("a section offset"), size = header.Dword("a section size");
            // An unused slot does not end the directory. Its twelve bytes are already read, so the
            // next slot is still in step.
            if (name[0] == 0) continue;
            // The sum is made in 64 bits: in 32 bits, offset 0xFFFFFFF0 with size 0x20 would wrap
            // to 0x10 and pass.
            if (static_cast<uint64_t>(offset) + size > fileSize_)
                throw ReadError{"header, byte " + std::to_string(at),
                                "section " + Quoted(name) + " (byte " + std::to_string(offset) + ", " +
                                    std::to_string(size) + " bytes) runs past the end of the file at byte " +
                                    std::to_string(fileSize_) + ": the file is truncated or damaged"};
            // emplace leaves an existing entry alone, which is what makes the first of two equal
            // names hold.
            if (!directory_.emplace(name, DirectoryEntry{offset, size}).second)
                song_.notes.push_back("the section directory names " + Quoted(name) +
                                      " twice; the first is read");
        }
    }

    std::vector<uint8_t> ReadBytes(const std::string& section, uint64_t offset, size_t size) {
        std::vector<uint8_t> bytes(size);
        // An earlier read that hit the end leaves the stream in a failed state, in which seeking
        // and reading would do nothing.
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(offset));
        file_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
        if (static_cast<size_t>(file_.gcount()) != size)
            throw ReadError{section + ", byte " + std::to_string(offset), "the file cannot be read"};
        return bytes;
    }

    // Nothing is returned for a name the directory lacks; a section that is present with size 0
    // still gives a reader, one without bytes.
    std::optional<SectionReader> Section(const std::string& name) {
        auto found = directory_.find(name);
        if (found == directory_.end()) return std::nullopt;
        std::string place = "section " + name;
        return SectionReader(place, found->second.offset, ReadBytes(place, found->second.offset, found->second.size));
    }

    SectionReader Required(const std::string& name) {
        std::optional<SectionReader> section = Section(name);
        // Byte 8 is where the directory's first slot begins, just after the mark and the count.
        if (!section) throw ReadError{"header, byte 8", "the section directory names no " + name + " section"};
        return std::move(*section);
    }

    void ReadLayouts(SectionReader& para) {
        uint32_t count = para.Dword("the number of machines");
        // 10 bytes is the least a layout takes: two empty texts of one byte each and two four-byte
        // counts.
        para.CheckCount(count, 10, "machine layouts");
        for (uint32_t i = 0; i < count; ++i) {
            std::string what = "layout " + std::to_string(i);
            Layout layout;
            layout.name = para.Text("the machine name of " + what);
            para.Text("the full name of " + what);
            uint32_t globals = para.Dword("the global parameter count of " + what);
            uint32_t tracks = para.Dword("the track parameter count of " + what);
            // Added in 64 bits so that two huge counts cannot wrap to a small sum. A parameter
            // takes at least 22 bytes: its type, an empty name and five four-byte numbers.
            para.CheckCount(uint64_t(globals) + tracks, 22, "the parameters of " + what);
            for (uint32_t p = 0; p < globals + tracks; ++p) {
                Parameter parameter;
                std::string which = "parameter " + std::to_string(p) + " of " + Quoted(layout.name);
                parameter.type = static_cast<int>(para.Byte("the type of " + which));
                if (parameter.type > kWordType)
                    para.Fail(which + " has type " + std::to_string(parameter.type) +
                              ", not one of note, switch, byte or word: its width is unknown");
                parameter.name = para.Text("the name of " + which);
                parameter.minValue = para.Int("the minimum of " + which);
                parameter.maxValue = para.Int("the maximum of " + which);
                parameter.noValue = para.Int("the no-value of " + which);
                parameter.flags = para.Int("the flags of " + which);
                parameter.defaultValue = para.Int("the default of " + which);
                (p < globals ? layout.globals : layout.tracks).push_back(parameter);
            }
            layoutByName_.emplace(layout.name, layouts_.size());  // the first of a name holds
            layouts_.push_back(std::move(layout));
        }
        para.ExpectEnd("the machine layouts");
    }

    // The layout of machine `index`: the song's own, found by position or by
    // name, else the master's or this machine's own.
    Layout LayoutFor(size_t index, const SongMachine& machine, SectionReader& mach) {
        // Position goes first because names may repeat: two machines of one name each get their
        // own layout this way, while the lookup by name finds only the first.
        if (index < layouts_.size() && layouts_[index].name == machine.name) return layouts_[index];
        auto named = layoutByName_.find(machine.name);
        if (named != layoutByName_.end()) {
            if (!layoutsOutOfOrder_) song_.notes.push_back("the parameter layouts list the machines in another order");
            layoutsOutOfOrder_ = true;
            return layouts_[named->second];
        }
        // Reached when the song describes no machine of this name. The master and this machine's
        // instances have layouts known without the song, neither with track parameters.
        if (machine.type == kMasterType) return {machine.name, MasterLayout(), {}};
        if (machine.IsGlintwheel()) return {machine.name, ownLayout_, {}};
        // Fail throws, so no return follows. `mach` is passed in only to give the error its place.
        mach.Fail("the song does not describe the parameters of machine " + Quoted(machine.name) +
                  " (library " + Quoted(machine.library) + "), so its state and patterns cannot be walked");
    }

    void ReadMachines(SectionReader mach) {
        uint32_t count = mach.Word("the number of machines");
        // 18 bytes is the master's least record: empty name 1, type 1, position 8, data size 4,
        // attribute count 2, track count 2. Other machines add a library name.
        mach.CheckCount(count, 18, "machines");
        if (count == 0) mach.Fail("the song has no machines, not even the master");
        for (uint32_t i = 0; i < count; ++i) {
            SongMachine machine;
            std::string what = "machine " + std::to_string(i);
            machine.name = mach.Text("the name of " + what);
            what = Quoted(machine.name);
            machine.type = static_cast<int>(mach.Byte("the type of " + what));
            if (machine.type > kEffectType)
                mach.Fail(what + " has type " + std::to_string(machine.type) +
                          ", not master, generator or effect: its record cannot be walked");
            // The two sides differ in both bad cases: a first machine that is not the master, and
            // a later one that is.
            if ((i == 0) != (machine.type == kMasterType))
                mach.Fail(what + (i == 0 ? " comes first but is not the master" : " is a second master"));
            if (machine.type != kMasterType) machine.library = mach.Text("the library name of " + what);
            mach.Skip(8, "the position of " + what);
            uint32_t dataSize = mach.Dword("the data size of " + what);
            mach.Skip(dataSize, "the data of " + what);
            uint32_t attributes = mach.Word("the attribute count of " + what);
            if (attributes == 0xFFFF) attributes = 0;  // some hosts write it for none
            mach.CheckCount(attributes, 5, "the attributes of " + what);
            for (uint32_t a = 0; a < attributes; ++a) {
                mach.Text("an attribute name of " + what);
                mach.Dword("an attribute value of " + what);
            }
            // Needed at this point of the record: the saved values that follow carry no widths of
            // their own, so a wrong layout would put the rest of the section out of step.
            Layout layout = LayoutFor(i, machine, mach);
            machine.globals = layout.globals;
            machine.trackParameters = layout.tracks;
            for (const Parameter& parameter : machine.globals) {
                std::string value = "the saved " + Quoted(parameter.name) + " of " + what;
                // Kept as saved, with no check against the parameter's minimum and maximum.
                machine.savedGlobals.push_back(
                    static_cast<int32_t>(mach.Value(host::ValueBytes(parameter.type), value)));
            }
            uint32_t tracks = mach.Word("the track count of " + what);
            size_t trackBytes = RowBytes(machine.trackParameters);
            mach.CheckCount(tracks, trackBytes, "the saved tracks of " + what);
            mach.Skip(tracks * trackBytes, "the saved tracks of " + what);
            if (machine.Hidden() && song_.notes.end() == std::find(song_.notes.begin(), song_.notes.end(), kHiddenNote))
                song_.notes.push_back(kHiddenNote);
            // Appended in file order, so an index into `machines` is the number that wires and
            // sequence tracks use.
            song_.machines.push_back(std::move(machine));
        }
        mach.ExpectEnd("the machines");
    }

    void ReadWires(SectionReader conn) {
        uint32_t count = conn.Word("the number of wires");
        conn.CheckCount(count, 8, "wires");
        for (uint32_t i = 0; i < count; ++i) {
            std::string what = "wire " + std::to_string(i);
            uint32_t source = conn.Word("the source of " + what);
            uint32_t destination = conn.Word("the destination of " + what);
            // Both ends are checked before the destination is used as an index below.
            for (uint32_t end : {source, destination}) {
                if (end >= song_.machines.size())
                    conn.Fail(what + " names machine " + std::to_string(end) + ", but the song has " +
                              std::to_string(song_.machines.size()));
            }
            conn.Skip(4, "the volume and pan of " + what);
            // Two wires between the same machines leave the source in the list twice, and each
            // counts as a wire part of its own in the patterns.
            song_.machines[destination].inputs.push_back(source);
        }
        conn.ExpectEnd("the wires");
    }

    // The wire part of a pattern may or may not start each input's rows with
    // the source machine's number; no song at hand settles it.
    void ReadPatterns(SectionReader patt) {
        // The two forms differ only where a machine has inputs; without wires a second reading
        // would fail in the same way.
        bool anyInputs = std::any_of(song_.machines.begin(), song_.machines.end(),
                                     [](const SongMachine& machine) { return !machine.inputs.empty(); });
        auto read = [&](bool sourceWords) { ReadPatterns(patt, sourceWords); };
        if (!ReadEitherForm(patt, [&] { return anyInputs; }, read))
            song_.notes.push_back("the patterns' wire rows carry no source machine numbers");
    }

    void ReadPatterns(SectionReader& patt, bool sourceWords) {
        // Gathered apart from the song and handed over only after the section's end is confirmed,
        // so a failed form leaves no patterns behind.
        std::vector<std::vector<Pattern>> patterns;
        // The section does not number its machines: their pattern lists simply follow in the order
        // of ReadMachines.
        for (const SongMachine& machine : song_.machines) {
            std::string what = Quoted(machine.name);
            std::vector<size_t> inputs = machine.inputs;  // sorted, to look the wire sources up
            std::sort(inputs.begin(), inputs.end());
            uint32_t count = patt.Word("the pattern count of " + what);
            uint32_t tracks = patt.Word("the pattern track count of " + what);
            patt.CheckCount(count, 3, "the patterns of " + what);
            size_t globalBytes = RowBytes(machine.globals), trackBytes = RowBytes(machine.trackParameters);
            patterns.emplace_back();
            for (uint32_t p = 0; p < count; ++p) {
                Pattern pattern;
                pattern.name = patt.Text("the name of pattern " + std::to_string(p) + " of " + what);
                std::string which = "pattern " + Quoted(pattern.name) + " of " + what;
                pattern.rows = patt.Word("the row count of " + which);
                // For 64 rows and 2 inputs this is 2 × (2 + 256) = 516 bytes with source numbers
                // and 512 without.
                uint64_t wireBytes = machine.inputs.size() * ((sourceWords ? 2 : 0) + 4 * uint64_t(pattern.rows));
                uint64_t cellBytes = pattern.rows * (globalBytes + uint64_t(tracks) * trackBytes);
                // Compared before anything is reserved or read, so a damaged row count, or one
                // misread in the wrong form, ends in a single message with all the sizes.
                if (wireBytes + cellBytes > patt.Left())
                    patt.Fail(which + " has " + std::to_string(pattern.rows) + " rows of " +
                              std::to_string(globalBytes + tracks * trackBytes) + " bytes and " +
                              std::to_string(machine.inputs.size()) + " wire parts, " +
                              std::to_string(wireBytes + cellBytes) + " bytes in all, more than the " +
                              std::to_string(patt.Left()) + " left in the section");
                for (size_t input = 0; input < machine.inputs.size(); ++input) {
                    if (sourceWords) {
                        uint32_t source = patt.Word("the wire source of " + which);
                        // The source must be one of the machine's inputs, but need not come in
                        // wire order. A number that is not among them is one way the wrong form
                        // shows itself.
                        if (!std::binary_search(inputs.begin(), inputs.end(), source))
                            patt.Fail("the wire rows of " + which + " name machine " + std::to_string(source) +
                                      ", which is not wired into it");
                    }
                    patt.Skip(4 * pattern.rows, "the wire rows of " + which);
                }
                pattern.globalCells.reserve(pattern.rows * machine.globals.size());
                for (size_t row = 0; row < pattern.rows; ++row) {
                    // With 3 globals, parameter 1 of row 3 lands at index 3 × 3 + 1 = 10.
                    for (const Parameter& parameter : machine.globals)
                        pattern.globalCells.push_back(
                            static_cast<int32_t>(patt.Value(host::ValueBytes(parameter.type), "a row of " + which)));
                }
                // The track rows follow as one block after all the global rows, so they can be
                // skipped in one step. Their number is this section's own track count, not the one
                // saved with the machine.
                patt.Skip(pattern.rows * tracks * trackBytes, "the track rows of " + which);
                patterns.back().push_back(std::move(pattern));
            }
        }
        patt.ExpectEnd("the patterns of every machine");
        for (size_t i = 0; i < patterns.size(); ++i) song_.machines[i].patterns = std::move(patterns[i]);
    }

    // Whether a track without events still has its two width bytes is not
    // settled either.
    void ReadSequence(SectionReader sequ) {
        // The flag is set during the first reading. If that fails before meeting an empty track,
        // the other form would fail at the same place and is not tried.
        ReadEitherForm(sequ, [&] { return sawEmptyTrack_; }, [&](bool widths) { ReadSequence(sequ, widths); });
    }

    void ReadSequence(SectionReader& sequ, bool emptyTracksHaveWidths) {
        // Written straight into the song even if this form fails later: the second reading starts
        // at the same byte and stores the same three values.
        song_.songEnd = sequ.Dword("the song end");
        song_.loopStart = sequ.Dword("the loop start");
        song_.loopEnd = sequ.Dword("the loop end");
        uint32_t count = sequ.Word("the number of sequence tracks");
        // 6 bytes is an empty track without widths: a machine number of 2 and an event count of 4.
        sequ.CheckCount(count, 6, "sequence tracks");
        std::vector<SequenceTrack> tracks;
        bool loopMarks = false;
        for (uint32_t t = 0; t < count; ++t) {
            std::string what = "sequence track " + std::to_string(t);
            SequenceTrack track;
            track.machine = sequ.Word("the machine of " + what);
            if (track.machine >= song_.machines.size())
                sequ.Fail(what + " names machine " + std::to_string(track.machine) + ", but the song has " +
                          std::to_string(song_.machines.size()));
            uint32_t events = sequ.Dword("the event count of " + what);
            if (events == 0) {
                sawEmptyTrack_ = true;
                if (emptyTracksHaveWidths) sequ.Skip(2, "the widths of " + what);
                tracks.push_back(std::move(track));
                continue;
            }
            int positionWidth = static_cast<int>(sequ.Byte("the position width of " + what));
            int codeWidth = static_cast<int>(sequ.Byte("the code width of " + what));
            for (int width : {positionWidth, codeWidth}) {
                if (width != 1 && width != 2 && width != 4)
                    sequ.Fail(what + " gives a width of " + std::to_string(width) + " bytes, not 1, 2 or 4");
            }
            sequ.CheckCount(events, positionWidth + codeWidth, "the events of " + what);
            // The mark is the top bit of a code at its stored width: 0x80, 0x8000 or 0x80000000. A
            // one-byte code 0x90 is thus marked and becomes 0x10, the first pattern.
            uint32_t loopMark = 1u << (8 * codeWidth - 1);
            for (uint32_t e = 0; e < events; ++e) {
                uint32_t tick = sequ.Value(positionWidth, "an event position of " + what);
                uint32_t code = sequ.Value(codeWidth, "an event code of " + what);
                loopMarks = loopMarks || (code & loopMark);
                track.events.push_back({tick, code & ~loopMark});
            }
            // Events at one tick keep their order: the last one holds.
            std::stable_sort(track.events.begin(), track.events.end(),
                             [](const SequenceEvent& a, const SequenceEvent& b) { return a.tick < b.tick; });
            tracks.push_back(std::move(track));
        }
        sequ.ExpectEnd("the sequence tracks");
        // Stored, like the note below, only once the whole section has been walked, so a failed
        // form adds neither tracks nor a note.
        song_.sequence = std::move(tracks);
        if (loopMarks) song_.notes.push_back("sequence events marked \"loop\" are played as plain events");
    }

    static constexpr const char* kHiddenNote =
        "the song has machines a later host keeps for itself; it may not play as written";

    std::istream& file_;
    const std::vector<Parameter>& ownLayout_;
    uint64_t fileSize_ = 0;
    std::map<std::string, DirectoryEntry> directory_;
    std::vector<Layout> layouts_;
    // Holds indices into layouts_ rather than pointers, which would dangle as that vector grows.
    std::map<std::string, size_t> layoutByName_;
    bool layoutsOutOfOrder_ = false;
    bool sawEmptyTrack_ = false;
    HostSong song_;
};

}  // namespace

bool SongMachine::IsGlintwheel() const {
    static const char kLibrary[] = "glintwheel";
    // sizeof counts the closing zero, hence the 1 taken off. Equal length is needed first: the
    // loop alone would accept a library name that is only the beginning of the word.
    if (library.size() != sizeof kLibrary - 1) return false;
    for (size_t i = 0; i < library.size(); ++i) {
        // The cast matters for bytes from 0x80 up, since std::tolower is undefined for negative
        // values other than EOF.
        if (std::tolower(static_cast<unsigned char>(library[i])) != kLibrary[i]) return false;
    }
    return true;
}

bool StartsLikeHostSong(std::istream& file) {
    char mark[4] = {};
    file.read(mark, 4);
    // A stream shorter than four bytes gives false and is left in a failed state; ReadHostSong
    // clears that and seeks for itself.
    return file.gcount() == 4 && std::memcmp(mark, "Buzz", 4) == 0;
}

// The reading throws a ReadError from where it stops; it ends here.
ReadResult<HostSong> ReadHostSong(std::istream& file, const std::vector<Parameter>& ownLayout) {
    // Only ReadError becomes a failed result; other exceptions, such as running out of memory, go
    // on to the caller.
    try {
        return ReadResult<HostSong>::Read(Reader(file, ownLayout).Run());
    } catch (const ReadError& error) {
        return ReadResult<HostSong>::Failed(error);
    }
}


std::string Quoted(const std::string& name) {
    // Control bytes as escapes, so that a damaged name cannot break a line.
    std::string shown;
    for (char c : name) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
        // The escapes are plain ASCII, so the conversion below leaves them as they are: byte 0x0A
        // shows as \x0A. Bytes from 0x80 up are passed on raw for it to translate.
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? std::string(escape) : std::string(1, c);
    }
    return "\"" + Utf8FromWindows1252(shown) + "\"";
}

std::string Utf8FromWindows1252(const std::string& text) {
    // 0x80 to 0x9F; 0 where the code page leaves a byte undefined.
    static const uint16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string utf8;
    // Taken as unsigned, or bytes from 0x80 up could turn negative and miss the ranges below. From
    // 0xA0 on, the byte is already its own code point.
    for (unsigned char byte : text) {
        uint32_t code = byte;
        if (byte >= 0x80 && byte < 0xA0) code = kHigh[byte - 0x80] ? kHigh[byte - 0x80] : 0xFFFD;
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            // Byte 0xE9 gives C3 A9: its top two bits go into the first byte, the low six into the
            // second.
            utf8 += static_cast<char>(0xC0 | code >> 6);
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // Byte 0x80 maps to 0x20AC and gives E2 82 AC. Three bytes are the most needed, as
            // every code point here fits in 16 bits.
            utf8 += static_cast<char>(0xE0 | code >> 12);
            utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

}  // namespace player::hostsong
