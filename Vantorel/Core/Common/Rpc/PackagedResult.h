#pragma once

#include <memory>
#include <string>

namespace tinyxml2
{
    class XMLDocument;
    class XMLElement;
}

namespace Vantorel::Core::Common::Rpc
{
    // One response as the client received it: the parsed document, its "response" element and the
    // text. Movable, not copyable; a moved-from or default-constructed result has no payload.
    class PackagedResult
    {
    public:
        PackagedResult();
        // Parses the text; a document that is not a readable response throws from here, one whose
        // "data" holds an "exception" with a text throws ServerAnswerException.
        explicit PackagedResult(std::string text);
        PackagedResult(PackagedResult&& other);
        PackagedResult& operator=(PackagedResult&& other);
        PackagedResult(const PackagedResult&) = delete;
        PackagedResult& operator=(const PackagedResult&) = delete;
        ~PackagedResult();

        // The first element below "response", whatever its name ("exception" included).
        tinyxml2::XMLElement* GetPayload() const;

        const std::string& GetText() const { return text_; }

    private:
        void ParseResponse(const std::string& text);

        std::unique_ptr<tinyxml2::XMLDocument> document_;
        tinyxml2::XMLElement* response_ = nullptr;
        std::string text_;
    };
}
