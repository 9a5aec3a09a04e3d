/*
 * Turns groups of refused codes into the refusal box's text. addRefused and settleSend keep the
 * groups merged through join, which matches on both cause and document. Causes not about a
 * document carry an empty document, so their groups merge regardless of which document was open.
 * refusalNoticeText counts the codes and picks key or code wording, singular or plural, for the
 * heading. It then adds either the single group's reason or a colon, followed by the rows.
 * whyAndWhat picks each cause's phrase pair by how many codes its own group holds.
 */
#include "scanner/keys/RefusalNotice.h"

#include <algorithm>
#include <cctype>

namespace {

// A false answer makes addRefused store an empty document, so StrayKey groups refused under two
// different documents still become one group.
bool aboutADocument(RefusalCause cause)
{
    switch (cause) {
    case RefusalCause::NoDocument:
    case RefusalCause::StrayKey:
    case RefusalCause::HeldKey:
    case RefusalCause::CutCode:
    case RefusalCause::InSearch:
    case RefusalCause::Repeated: return false;
    case RefusalCause::BeingSent:
    case RefusalCause::Sent:
    case RefusalCause::SendFailed:
    case RefusalCause::Closed:
    case RefusalCause::Deleted: return true;
    }
    return false;
}

// Causes of a person's keys, told as keys when each is one.
bool aPersonsKeys(RefusalCause cause)
{
    return cause == RefusalCause::StrayKey || cause == RefusalCause::HeldKey;
}

// Codes are appended in their order, and a merged group keeps the position where its cause first
// appeared.
void join(std::vector<RefusalGroup> &groups, RefusalGroup group)
{
    const auto same = std::find_if(groups.begin(), groups.end(), [&](const RefusalGroup &other) {
        return other.cause == group.cause && other.document == group.document;
    });
    if (same == groups.end())
        groups.push_back(std::move(group));
    else
        same->codes.insert(same->codes.end(), group.codes.begin(), group.codes.end());
}

// Type "EN" gives the warehouse entry, "LR" the gift list, and any other type, including an empty
// one, the inventory. The number follows, e.g. "EN" with 57 gives the warehouse entry phrase and
// then "57".
std::string documentName(const RefusedDocument &document)
{
    const char *kind = document.type == "EN"   ? RefusalWords::theWarehouseEntry
                       : document.type == "LR" ? RefusalWords::theGiftList
                                               : RefusalWords::theInventory;
    return kind + std::to_string(document.number);
}

// Why, starting in lower case, and what to do, as a sentence.
std::pair<std::string, std::string> whyAndWhat(const RefusalGroup &group)
{
    using namespace RefusalWords;
    // Singular or plural follows this group's codes, not the total across all groups.
    const bool one = group.codes.size() == 1;
    const auto pick = [one](const Phrase &phrase) { return std::string(one ? phrase.one : phrase.many); };
    const std::string document = documentName(group.document);
    switch (group.cause) {
    case RefusalCause::NoDocument: return {pick(noDocument), pick(scanInNextDocument)};
    // The send phrases have a single form, while Closed and Deleted pick theirs by count.
    case RefusalCause::BeingSent: return {document + beingSent, pick(scanAfterTheSend)};
    case RefusalCause::Sent: return {document + wasSent, pick(scanInNextDocument)};
    case RefusalCause::SendFailed: return {document + stayedPending, pick(scanInPendingDocument)};
    case RefusalCause::Closed: return {document + pick(closedBefore), pick(scanInPendingDocument)};
    case RefusalCause::Deleted: return {document + pick(deletedBefore), pick(scanInNextDocument)};
    case RefusalCause::StrayKey: return {pick(strayKey), pick(strayKeyAdvice)};
    case RefusalCause::HeldKey: return {pick(heldKey), pick(heldKeyAdvice)};
    case RefusalCause::CutCode: return {pick(cutCode), pick(scanInOpenDocument)};
    case RefusalCause::InSearch: return {pick(readInSearch), pick(scanAfterTheSearch)};
    case RefusalCause::Repeated: return {pick(alreadyWaiting), pick(scanOnceAnnotated)};
    }
    return {};
}

// The code in the heading, cut with a mark when it is longer than a line of the box holds (a
// damaged label, or many codes read as one): the list under it shows it whole.
std::string quoted(const std::string &code)
{
    // Example: a 50-character code shows its first 40 characters and the mark; a code of exactly
    // 40 characters is shown whole.
    if (code.size() > RefusalWords::longestCodeInHeading)
        return " \"" + code.substr(0, RefusalWords::longestCodeInHeading) + "\x85\"";
    return " \"" + code + "\"";
}

}  // namespace

void addRefused(std::vector<RefusalGroup> &groups, RefusalCause cause, const RefusedDocument &document,
                const std::vector<std::string> &codes)
{
    if (codes.empty())
        return;
    // Empty input adds nothing, so no group is ever empty.
    join(groups, RefusalGroup{cause, aboutADocument(cause) ? document : RefusedDocument{}, codes});
}

// The groups are rebuilt through join because a settled group may now equal one already there:
// BeingSent codes x before Sent codes y for the same document become one Sent group holding x and
// then y.
void settleSend(std::vector<RefusalGroup> &groups, const RefusedDocument &document, bool sent)
{
    std::vector<RefusalGroup> settled;
    for (RefusalGroup &group : groups) {
        if (group.cause == RefusalCause::BeingSent) {
            group.cause = sent ? RefusalCause::Sent : RefusalCause::SendFailed;
            group.document = document;
        }
        join(settled, std::move(group));
    }
    groups = std::move(settled);
}

std::string refusalReason(const RefusalGroup &group)
{
    auto [why, what] = whyAndWhat(group);
    // Only the first byte is raised; the cast keeps byte values above 127 valid for toupper.
    if (!why.empty())
        why[0] = char(std::toupper(static_cast<unsigned char>(why[0])));
    return why + ". " + what;
}

RefusalNoticeText refusalNoticeText(const std::vector<RefusalGroup> &groups)
{
    using namespace RefusalWords;
    RefusalNoticeText text;
    size_t count = 0;
    // onlyKeys stays true only while every group is a person's key cause and every code in it is a
    // single character.
    bool onlyKeys = true;
    for (const RefusalGroup &group : groups) {
        count += group.codes.size();
        onlyKeys = onlyKeys && aPersonsKeys(group.cause) &&
                   std::all_of(group.codes.begin(), group.codes.end(), [](const std::string &code) { return code.size() == 1; });
    }
    // With no codes, the heading and the rows are both empty.
    if (count == 0)
        return text;
    if (count == 1)
        text.heading = std::string(onlyKeys ? oneKey : oneCode) + quoted(groups.front().codes.front());
    else
        text.heading = std::string(onlyKeys ? manyKeysBefore : manyBefore) + std::to_string(count) +
                       (onlyKeys ? manyKeys : manyCodes);
    // With one group its reason goes into the heading and the rows are codes only. With several
    // groups, each group is led by its reason as a cause row, which the box colours.
    if (groups.size() == 1) {
        const auto [why, what] = whyAndWhat(groups.front());
        text.heading += ": " + why + ". " + what;
    } else {
        text.heading += ":";
    }
    for (const RefusalGroup &group : groups) {
        if (groups.size() > 1)
            text.rows.push_back({refusalReason(group), true});
        for (const std::string &code : group.codes)
            text.rows.push_back({code, false});
    }
    return text;
}
