#pragma once

#include "GuideElementBuilder.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>

struct XML_ParserStruct;

namespace koru42 {

// Parses one top-level element of a guide (a <programme> or <channel>) into the builder. The fast
// parser reads the plain XML that guides consist of; at anything it does not read itself (CDATA, a
// comment, an entity it does not know, a mismatched tag) it gives up, and the strict parser (expat)
// reads that element instead and accepts it only when it is well-formed XML. Either way a broken
// element costs only itself.
class XmlFragmentParser {
public:
    explicit XmlFragmentParser(GuideElementBuilder& builder);
    ~XmlFragmentParser();
    XmlFragmentParser(const XmlFragmentParser&) = delete;
    XmlFragmentParser& operator=(const XmlFragmentParser&) = delete;

    enum class Status {
        done,     // read and handed on; `length` bytes
        skipped,  // not wanted; `length` bytes
        needMore, // the element goes on past the data
        failed,   // the fast parser cannot read it: ask the strict one
        nested,   // another guide element starts inside it at `length`: this one is broken
    };
    struct Result {
        Status status;
        qsizetype length = 0;
    };

    // `data` starts at the element's '<' and may go on past its end.
    Result parseFast(QByteArrayView data);
    // The whole element and nothing else; true when it was well-formed (read or not wanted).
    bool parseStrict(QByteArrayView element);

private:
    bool decode(QByteArrayView raw, QByteArray& into);
    static void onStart(void* self, const char* name, const char** attributes);
    static void onEnd(void* self, const char* name);
    static void onText(void* self, const char* text, int length);
    static void onSkippedEntity(void* self, const char* name, int parameterEntity);

    GuideElementBuilder& builder_;
    XML_ParserStruct* expat_ = nullptr;
    bool unwanted_ = false;
    bool entityFailed_ = false;
    // Decoded texts and attribute values of the fast parser, reused.
    QByteArray text_;
    std::array<QByteArray, XmlAttributes::kMax> values_;
};

// Where the next "<programme" or "<channel" starts in `data`, or -1.
qsizetype nextGuideElement(QByteArrayView data);

} // namespace koru42
