#include "Localization.h"
#include "SourceConfig.h"
#include "XmltvReader.h"

#include <simdjson.h>

#include <cstddef>
#include <cstdint>

// The messages are not under test here, and the translation layer would bring QML into the target.
QString koru42::tr(const QString& text, const TrParams&) {
    return text;
}

namespace {

bool validUtf8(const koru42::Utf8Text& text) {
    return simdjson::validate_utf8(text.view().data(), size_t(text.size()));
}

struct Outcome {
    std::optional<koru42::ParsedGuide> guide;
    QString error;
};

Outcome readGuide(QByteArrayView bytes, qsizetype cut) {
    Outcome outcome;
    try {
        koru42::XmltvReader reader({}, 1 << 20);
        reader.feed(bytes.first(cut));
        reader.feed(bytes.sliced(cut));
        outcome.guide = reader.finish();
    } catch (const koru42::ImportException& e) {
        outcome.error = e.message();
    }
    return outcome;
}

} // namespace

// Any bytes (plain, or gzip and xz when they start so): the reader must neither crash nor read out of
// bounds, the result must not depend on where the input is split, every text must be whole UTF-8, and
// each channel's programmes must come in order without overlapping.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Outcome whole = readGuide(bytes, bytes.size());
    const Outcome split = readGuide(bytes, size > 0 ? qsizetype(data[0]) % qsizetype(size + 1) : 0);
    if (whole.error != split.error || whole.guide.has_value() != split.guide.has_value())
        __builtin_trap();
    if (!whole.guide)
        return 0;
    const koru42::ParsedGuide& guide = *whole.guide;
    if (guide.programmes != split.guide->programmes || guide.channels != split.guide->channels)
        __builtin_trap();
    for (const koru42::GuideChannel& channel : guide.channels) {
        if (channel.id.isEmpty() || !validUtf8(channel.id))
            __builtin_trap();
        for (const koru42::Utf8Text& name : channel.names)
            if (!validUtf8(name))
                __builtin_trap();
    }
    for (qsizetype i = 0; i < guide.programmes.size(); ++i) {
        const koru42::GuideProgramme& p = guide.programmes[i];
        if (!validUtf8(p.title) || p.title.isEmpty() || (p.description && !validUtf8(*p.description)))
            __builtin_trap();
        if (p.stop && *p.stop <= p.start)
            __builtin_trap();
        if (i > 0 && guide.programmes[i - 1].channel == p.channel) {
            const koru42::GuideProgramme& before = guide.programmes[i - 1];
            if (before.start >= p.start || !before.stop || *before.stop > p.start)
                __builtin_trap();
        }
    }
    return 0;
}
