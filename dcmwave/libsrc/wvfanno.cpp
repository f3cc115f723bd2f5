// Waveform Annotation module: the items of the Waveform Annotation Sequence and their codes.
#include "dcmwave/libsrc/wvfanno.h"

#include <memory>

// Converts waveform annotations between a DICOM dataset and objects in memory. The module walks
// the annotation sequence and hands each sequence item to a WvfAnnotationItem, which in turn hands
// its code sequences to ConceptCodeItem or CodeSequenceMacro objects; writing takes the same path
// back. Ownership runs down this chain through raw pointers, each level deleting what it holds.
// Optional values are paired with a "set" flag or a pointer that may be NULL, and these decide
// what is written. Reading is lenient and logs most problems, while writing reports the first
// error it met.
ConceptCodeItem::ConceptCodeItem() : m_codePresent(false), m_modifiersPresent(false) {}

// The modifiers are held by raw pointer, so they have to be freed here. Inside a destructor the
// call resolves to this class's own clear, whatever a derived class may override.
ConceptCodeItem::~ConceptCodeItem()
{
    clear();
}

// Resets the inherited code as well as the modifiers, so the object can be filled again. Pointers
// to modifiers obtained earlier are invalid afterwards.
void ConceptCodeItem::clear()
{
    CodeSequenceMacro::clear();
    m_codePresent = false;
    m_modifiersPresent = false;
    while (!m_modifiers.empty())
    {
        delete m_modifiers.front();
        m_modifiers.pop_front();
    }
}

// Fails only when the item is NULL or the main code cannot be read. The modifiers are optional: a
// missing sequence or an unreadable modifier still gives EC_Normal.
OFCondition ConceptCodeItem::read(DcmItem* item)
{
    if (item == NULL)
        return makeWvfError("Nullpointer Exception");
    OFCondition cond = CodeSequenceMacro::read(item);
    if (cond.bad())
        return cond;
    // Set only after the base class has read its code, because write exports the code only under
    // this flag.
    m_codePresent = true;
    DcmSequenceOfItems* sequence = NULL;
    if (item->findAndGetSequence(DCM_ModifierCodeSequence, sequence, OFFalse).good() && sequence != NULL)
    {
        for (unsigned long i = 0; i < sequence->card(); ++i)
        {
            // Each modifier is read into its own object first and joins the list only if that
            // worked. Of three modifiers with an unreadable second one, the first and third are
            // kept, and a later write exports two items.
            CodeSequenceMacro* modifier = new CodeSequenceMacro();
            if (modifier->read(sequence->getItem(i)).bad())
            {
                DCMWAVE_DEBUG(
                    "ConceptCodeItem: A Concept Name Code Modifier Sequence item could not be initialized");
                delete modifier;
                continue;
            }
            m_modifiers.push_back(modifier);
            m_modifiersPresent = true;
        }
    }
    return EC_Normal;
}

// A failing main code does not stop the modifiers from being written. The first error is
// remembered in result and returned at the end, so a bad return can still leave a partly filled
// item behind.
OFCondition ConceptCodeItem::write(DcmItem* item)
{
    if (item == NULL)
        return makeWvfError("Nullpointer exception");
    OFCondition result = EC_Normal;
    if (m_codePresent)
    {
        OFCondition cond = CodeSequenceMacro::write(item);
        if (cond.bad())
        {
            DCMWAVE_DEBUG("ConceptCodeItem: CodeSequence of 'Concept Name Code Sequence' could not be set: "
                          << cond.text());
            result = cond;
        }
    }
    else
    {
        DCMWAVE_DEBUG("ConceptCodeItem: CodeSequence of Concept Name Code Sequence not set!");
    }
    if (m_modifiersPresent && !m_modifiers.empty())
    {
        DcmItem* modifierItem = NULL;
        // Item numbers count from 0, and asking for the last one creates the missing ones before
        // it too. With three modifiers the call asks for item 2, after which items 0 to 2 exist
        // and the loop below can fetch each by index.
        OFCondition cond = item->findOrCreateSequenceItem(DCM_ModifierCodeSequence, modifierItem,
                                                          OFstatic_cast(signed long, m_modifiers.size()) - 1);
        // An error from the main code came first and takes precedence over this one.
        if (cond.bad())
            return result.good() ? cond : result;
        DcmSequenceOfItems* sequence = NULL;
        cond = item->findAndGetSequence(DCM_ModifierCodeSequence, sequence, OFFalse);
        if (cond.bad() || sequence == NULL)
        {
            DCMWAVE_DEBUG("ConceptCodeItem: Error creating and getting 'Code Modifier Sequence'"
                          << cond.text());
            // The lookup can report success and still leave sequence NULL; EC_IllegalCall then
            // stands in, so that the caller does not get a good status for modifiers that were not
            // written.
            return result.good() ? (cond.bad() ? cond : EC_IllegalCall) : result;
        }
        unsigned long i = 0;
        for (OFListIterator(CodeSequenceMacro*) it = m_modifiers.begin(); it != m_modifiers.end(); ++it, ++i)
        {
            cond = (*it)->write(sequence->getItem(i));
            if (cond.bad())
            {
                DCMWAVE_DEBUG(
                    "ConceptCodeItem: Error exporting one item of Code Modifier Sequence: " << cond.text());
                // Later modifiers are still written after a failure, but only the first error is
                // kept.
                if (result.good())
                    result = cond;
            }
        }
    }
    return result;
}

// The code is checked first, then the modifiers in list order. The loop condition includes result,
// so the first failure ends the walk and later modifiers are not looked at.
bool ConceptCodeItem::check(const bool& invent)
{
    bool result = CodeSequenceMacro::check(invent);
    if (m_modifiersPresent)
        for (OFListIterator(CodeSequenceMacro*) it = m_modifiers.begin(); result && it != m_modifiers.end();
             ++it)
            result = (*it)->check(invent);
    return result;
}

// Binds each element to its DICOM tag, which write relies on when it copies the element into a
// dataset. Everything starts as not set: flags false, code pointers NULL and no temporal range
// type.
WvfAnnotationItem::WvfAnnotationItem()
    : m_unformattedText(DCM_UnformattedTextValue), m_unformattedTextSet(false), m_conceptName(NULL),
      m_conceptCode(NULL), m_numericValue(DCM_NumericValue), m_numericValueSet(false),
      m_measurementUnits(NULL), m_referencedChannels(DCM_ReferencedWaveformChannels),
      m_referencedChannelsSet(false), m_temporalRangeType(WVF_TRT_NotSet),
      m_referencedSamplePositions(DCM_ReferencedSamplePositions), m_referencedSamplePositionsSet(false),
      m_referencedTimeOffsets(DCM_ReferencedTimeOffsets), m_referencedTimeOffsetsSet(false),
      m_referencedDateTime(DCM_ReferencedDateTime), m_referencedDateTimeSet(false),
      m_annotationGroupNumber(DCM_AnnotationGroupNumber), m_annotationGroupNumberSet(false)
{
}

// The three code objects belong to this item. Deleting NULL is harmless, so codes that were never
// read need no test.
WvfAnnotationItem::~WvfAnnotationItem()
{
    delete m_conceptName;
    delete m_conceptCode;
    delete m_measurementUnits;
}

// Frees the codes and brings flags and values back to the state after construction. The pointers
// must become NULL after the delete, because the destructor and a second clear delete them again,
// and write and check take a non-NULL pointer as a code that is present.
void WvfAnnotationItem::clear()
{
    delete m_conceptName;
    m_conceptName = NULL;
    delete m_conceptCode;
    m_conceptCode = NULL;
    delete m_measurementUnits;
    m_measurementUnits = NULL;
    m_unformattedText.clear();
    m_numericValue.clear();
    m_referencedChannels.clear();
    m_referencedSamplePositions.clear();
    m_referencedTimeOffsets.clear();
    m_referencedDateTime.clear();
    m_annotationGroupNumber.clear();
    m_unformattedTextSet = m_numericValueSet = m_referencedChannelsSet = false;
    m_referencedSamplePositionsSet = m_referencedTimeOffsetsSet = m_referencedDateTimeSet = false;
    m_annotationGroupNumberSet = false;
    m_temporalRangeType = WVF_TRT_NotSet;
}

// Reads item 0 of a single-item code sequence into a new code object, which is dropped when unreadable.
template <class Code>
static Code* readCode(DcmItem* item, const DcmTagKey& tag, const char* name, OFCondition& last, bool& touched)
{
    // A missing sequence leaves last and touched as they were, so the status of a code read
    // earlier survives.
    if (!item->tagExists(tag, OFFalse))
        return NULL;
    touched = true;
    Code* code = NULL;
    DcmItem* codeItem = NULL;
    last = item->findAndGetSequenceItem(tag, codeItem, 0);
    if (last.good())
    {
        // The new object is returned only when its read succeeded; the caller then owns it. On
        // failure it is deleted and NULL is returned, which the rest of the class treats as no
        // code.
        code = new Code();
        last = code->read(codeItem);
        if (last.bad())
        {
            delete code;
            code = NULL;
        }
    }
    if (last.bad())
    {
        DCMWAVE_DEBUG("WvfAnnotationItem: Error reading item of '" << name << "': " << last.text());
    }
    DcmItem* extra = NULL;
    // Looks for a second item merely to log it. Item 0 has been read by now and stays the result.
    if (item->findAndGetSequenceItem(tag, extra, 1).good())
    {
        DCMWAVE_DEBUG("WvfAnnotationItem: Only one item permitted for '"
                      << name << "', found at least two, ignoring");
    }
    return code;
}

// Replaces the whole content of the object and returns EC_Normal on every path. A NULL item
// therefore leaves an empty annotation, and a value that cannot be read costs only itself, not the
// rest of the annotation. Callers that need valid content have to call check.
OFCondition WvfAnnotationItem::read(DcmItem* item)
{
    clear();
    if (item == NULL)
        return EC_Normal;
    WvfUtils::getAndCheckElementFromDataset(item, m_unformattedText, m_unformattedTextSet, "1", "1C");
    // Collects the status of the code sequences for the debug output below; it has no influence on
    // the return value. Since all three calls share it, it holds the status of the last sequence
    // that was present.
    OFCondition last = EC_Normal;
    bool touched = false;
    m_conceptName = readCode<ConceptCodeItem>(item, DCM_ConceptNameCodeSequence, "Concept Name Code Sequence",
                                              last, touched);
    m_conceptCode =
        readCode<ConceptCodeItem>(item, DCM_ConceptCodeSequence, "Concept Code Sequence", last, touched);
    m_measurementUnits = readCode<CodeSequenceMacro>(item, DCM_MeasurementUnitsCodeSequence,
                                                     "Measurements Units Code Sequence", last, touched);
    // A measured value goes with its concept name: it is kept whether or not a name is coded.
    OFCondition numeric =
        WvfUtils::getAndCheckElementFromDataset(item, m_numericValue, m_numericValueSet, "1", "3");
    // Without a usable concept name, the status of the numeric value replaces that of the code
    // sequences in the message below.
    if (m_conceptName == NULL)
    {
        touched = true;
        last = numeric;
    }
    if (touched && last.bad())
    {
        DCMWAVE_DEBUG("WvfAnnotationItem: Unable to read 'Concept Name Code Sequence': " << last.text());
    }
    OFCondition cond = WvfUtils::getAndCheckElementFromDataset(item, m_referencedChannels,
                                                               m_referencedChannelsSet, "2-2n", "1");
    if (cond.bad())
    {
        DCMWAVE_DEBUG(cond.text());
    }
    OFString text;
    // A missing type needs no handling, because clear has already set WVF_TRT_NotSet.
    if (WvfUtils::getAndCheckStringValueFromDataset(item, DCM_TemporalRangeType, text, "1", "1C").good())
    {
        m_temporalRangeType =
            OFstatic_cast(WVF_TEMPORAL_RANGE_TYPE, WvfUtils::stringToTemporalRangeType(text));
        // An unknown text is treated like a missing one from here on: write leaves the type out,
        // and applyExclusivityRules returns before it compares the time references.
        if (m_temporalRangeType == WVF_TRT_NotSet)
        {
            DCMWAVE_DEBUG("WvfAnnotationItem: Unknown value for 'Temporal Range Type': " << text);
        }
    }
    cond = WvfUtils::getAndCheckElementFromDataset(item, m_referencedSamplePositions,
                                                   m_referencedSamplePositionsSet, "1-n", "1C");
    if (cond.bad())
    {
        DCMWAVE_DEBUG(cond.text());
    }
    cond = WvfUtils::getAndCheckElementFromDataset(item, m_referencedTimeOffsets, m_referencedTimeOffsetsSet,
                                                   "1-n", "1C");
    if (cond.bad())
    {
        DCMWAVE_DEBUG(cond.text());
    }
    cond = WvfUtils::getAndCheckElementFromDataset(item, m_referencedDateTime, m_referencedDateTimeSet, "1-n",
                                                   "1C");
    if (cond.bad())
    {
        DCMWAVE_DEBUG(cond.text());
    }
    cond = WvfUtils::getAndCheckElementFromDataset(item, m_annotationGroupNumber, m_annotationGroupNumberSet,
                                                   "1", "3");
    if (cond.bad())
    {
        DCMWAVE_DEBUG(cond.text());
    }
    // Has to come last, as it compares flags and pointers that the steps above fill in.
    applyExclusivityRules();
    return EC_Normal;
}

// Settles conflicts by clearing the flag of the losing attribute. The value itself stays in its
// element but is no longer written. Text gives way to a concept name; among the time references,
// sample positions win over time offsets, and both win over date and time.
void WvfAnnotationItem::applyExclusivityRules()
{
    if (m_unformattedTextSet && m_conceptName != NULL)
    {
        DCMWAVE_DEBUG(
            "WvfAnnotationItem: Attributes 'Unformatted Text Value' and 'Concept Name Code Sequence' "
            "cannot be set both, unsetting 'Unformatted Text Value'");
        m_unformattedTextSet = false;
    }
    // The time references are compared only when a temporal range type is known; otherwise all
    // that were read stay set.
    if (m_temporalRangeType == WVF_TRT_NotSet)
        return;
    // The order of the three tests matters. If all three references are set, this one drops the
    // offsets and the next drops the date and time, so the last finds nothing to do. With offsets
    // and date and time alone, only the last applies and the offsets stay.
    if (m_referencedSamplePositionsSet && m_referencedTimeOffsetsSet)
    {
        DCMWAVE_DEBUG(
            "WvfAnnotationItem: Attributes 'Referenced Sample Positions' and 'Referenced Time Offsets' "
            "cannot be set both, unsetting 'Referenced Time Offsets'");
        m_referencedTimeOffsetsSet = false;
    }
    if (m_referencedSamplePositionsSet && m_referencedDateTimeSet)
    {
        DCMWAVE_DEBUG(
            "WvfAnnotationItem: Attributes 'Referenced Sample Positions' and 'Referenced DateTime ' "
            "cannot be set both, unsetting 'Referenced DateTime'");
        m_referencedDateTimeSet = false;
    }
    if (m_referencedTimeOffsetsSet && m_referencedDateTimeSet)
    {
        DCMWAVE_DEBUG(
            "WvfAnnotationItem: Attributes 'Referenced Time Offsets' and 'Referenced DateTime' cannot be "
            "set both, unsetting 'Referenced DateTime'");
        m_referencedDateTimeSet = false;
    }
}

// Writes what is marked as set and does not call check or applyExclusivityRules itself. Elements
// go in as new copies, so this object keeps its values and can be written again. After an error
// the elements added so far remain in the item.
OFCondition WvfAnnotationItem::write(DcmItem* item) const
{
    if (item == NULL)
        return EC_IllegalCall;
    OFCondition result = EC_Normal;
    if (m_unformattedTextSet)
        WvfUtils::addElementToDataset(result, item, new DcmShortText(m_unformattedText));
    if (m_conceptName != NULL && result.good())
    {
        DcmItem* codeItem = NULL;
        // Item 0 is created if the sequence is missing or empty, and is otherwise reused, which
        // matches readCode taking item 0.
        result = item->findOrCreateSequenceItem(DCM_ConceptNameCodeSequence, codeItem, 0);
        if (result.good())
            result = m_conceptName->write(codeItem);
        if (result.bad())
        {
            DCMWAVE_DEBUG("WvfAnnotationItem: Unable to write Concept Name Code Sequence");
            return result;
        }
    }
    if (m_referencedSamplePositionsSet)
        WvfUtils::addElementToDataset(result, item, new DcmUnsignedLong(m_referencedSamplePositions));
    if (m_referencedTimeOffsetsSet)
        WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_referencedTimeOffsets));
    if (m_referencedDateTimeSet && result.good())
        WvfUtils::addElementToDataset(result, item, new DcmDateTime(m_referencedDateTime));
    if (m_annotationGroupNumberSet && result.good())
        WvfUtils::addElementToDataset(result, item, new DcmUnsignedShort(m_annotationGroupNumber));
    if (m_numericValueSet && result.good())
        WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_numericValue));
    if (m_conceptCode != NULL && result.good())
    {
        DcmItem* codeItem = NULL;
        result = item->findOrCreateSequenceItem(DCM_ConceptCodeSequence, codeItem, 0);
        if (result.good())
            result = m_conceptCode->write(codeItem);
        if (result.bad())
        {
            DCMWAVE_DEBUG("WvfAnnotationItem: Unable to write 'Concept Code Sequence'");
            return result;
        }
    }
    if (m_measurementUnits != NULL && result.good())
    {
        DcmItem* codeItem = NULL;
        result = item->findOrCreateSequenceItem(DCM_MeasurementUnitsCodeSequence, codeItem, 0);
        if (result.bad())
        {
            DCMWAVE_DEBUG("WvfAnnotationItem: Unable to write 'Measurement Units Code Sequence'");
            return result;
        }
        result = m_measurementUnits->write(codeItem);
        if (result.bad())
        {
            DCMWAVE_DEBUG("WvfAnnotationItem: Unable to write item of 'Measurement Units Code Sequence'");
            return result;
        }
    }
    if (m_referencedChannelsSet)
        WvfUtils::addElementToDataset(result, item, new DcmUnsignedShort(m_referencedChannels));
    if (m_temporalRangeType != WVF_TRT_NotSet && result.good())
    {
        // The smart pointer frees the element if the text cannot be stored and the method returns
        // early. Once the value is in, release gives the element up to addElementToDataset, so it
        // is not freed twice.
        std::unique_ptr<DcmCodeString> type(new DcmCodeString(DCM_TemporalRangeType));
        result = type->putOFStringArray(WvfUtils::temporalRangeTypeToString(m_temporalRangeType));
        if (result.bad())
            return result;
        WvfUtils::addElementToDataset(result, item, type.release());
        if (result.bad())
            return result;
    }
    return result;
}

// Stops at the first value that does not fit. The strings give the allowed number of values and
// the DICOM type: "2-2n" with "1" stands for a required value in pairs, "1C" for required under a
// condition and "3" for optional. The code objects are checked last, and only those that are
// present; invent is just passed on to them.
bool WvfAnnotationItem::check(const bool& invent)
{
    bool result =
        WvfUtils::checkElementValue(m_unformattedText, "1", "1C", m_unformattedTextSet) &&
        WvfUtils::checkElementValue(m_numericValue, "1", "3", m_numericValueSet) &&
        WvfUtils::checkElementValue(m_referencedChannels, "2-2n", "1", m_referencedChannelsSet) &&
        WvfUtils::checkElementValue(m_referencedSamplePositions, "1-n", "1C",
                                    m_referencedSamplePositionsSet) &&
        WvfUtils::checkElementValue(m_referencedTimeOffsets, "1-n", "1C", m_referencedTimeOffsetsSet) &&
        WvfUtils::checkElementValue(m_referencedDateTime, "1-n", "1C", m_referencedDateTimeSet) &&
        WvfUtils::checkElementValue(m_annotationGroupNumber, "1", "3", m_annotationGroupNumberSet);
    if (result && m_conceptName != NULL)
        result = m_conceptName->check(invent);
    if (result && m_conceptCode != NULL)
        result = m_conceptCode->check(invent);
    if (result && m_measurementUnits != NULL)
        result = m_measurementUnits->check(invent);
    return result;
}

// Text and concept name exclude each other, so storing a text deletes the name. If the text is
// refused, the name and the flag stay as they were. Pointers to the old concept name are invalid
// after a successful call.
OFCondition WvfAnnotationItem::setUnformattedTextValue(const OFString& value)
{
    OFCondition cond = WvfUtils::putSingleValue(m_unformattedText, value);
    if (cond.good())
    {
        m_unformattedTextSet = true;
        delete m_conceptName;
        m_conceptName = NULL;
    }
    return cond;
}

// Replaces the earlier values instead of adding to them. The whole list travels as one string, in
// which DICOM separates values by backslashes.
OFCondition WvfAnnotationItem::setNumericValue(const OFList<double>& values)
{
    m_numericValue.clear();
    OFCondition cond = m_numericValue.putOFStringArray(WvfUtils::doubleListToString(values));
    if (cond.good())
        m_numericValueSet = true;
    return cond;
}

// Channels are given flat, as pairs of multiplex group and channel: 1, 1, 1, 2 names channels 1
// and 2 of group 1. The setter takes any count; the rule that values come in pairs is applied in
// check.
OFCondition WvfAnnotationItem::setReferencedWaveformChannels(const OFList<Uint16>& values)
{
    m_referencedChannels.clear();
    OFCondition cond = EC_Normal;
    unsigned long i = 0;
    // The index i is the position in the element, so values are appended one after the other from
    // 0. The first failure ends the loop, and the flag is then not raised.
    for (OFListConstIterator(Uint16) it = values.begin(); cond.good() && it != values.end(); ++it, ++i)
        cond = m_referencedChannels.putUint16(*it, i);
    if (cond.good())
        m_referencedChannelsSet = true;
    return cond;
}

// Replaces the earlier positions. An empty list leaves the element without values and still raises
// the flag.
OFCondition WvfAnnotationItem::setReferencedSamplePositions(const OFList<Uint32>& values)
{
    m_referencedSamplePositions.clear();
    OFCondition cond = EC_Normal;
    unsigned long i = 0;
    for (OFListConstIterator(Uint32) it = values.begin(); cond.good() && it != values.end(); ++it, ++i)
        cond = m_referencedSamplePositions.putUint32(*it, i);
    if (cond.good())
        m_referencedSamplePositionsSet = true;
    return cond;
}

// Stores the type without comparing it to the references already set; applyExclusivityRules is not
// run here. Passing WVF_TRT_NotSet makes write leave the attribute out.
OFCondition WvfAnnotationItem::setTemporalRangeType(const WVF_TEMPORAL_RANGE_TYPE& value)
{
    m_temporalRangeType = value;
    return EC_Normal;
}

// The return value tells whether the text counts. After a concept name has displaced the text
// during read, the element still holds it, so value can be filled although the method returns
// false.
bool WvfAnnotationItem::getUnformattedTextValue(OFString& value)
{
    value = WvfUtils::getStringValueFromElement(m_unformattedText);
    return m_unformattedTextSet;
}

// Appends to the caller's list without emptying it first, and leaves it untouched when nothing is
// set. The same holds for the two getters that follow.
bool WvfAnnotationItem::getNumericValue(OFList<double>& values)
{
    if (!m_numericValueSet)
        return false;
    Float64 value = 0;
    // The count is not asked for: reading past the last value fails and ends the loop. Three
    // values give successful reads at 0, 1 and 2, and the read at 3 stops it.
    for (unsigned long i = 0; m_numericValue.getFloat64(value, i).good(); ++i)
        values.push_back(value);
    return true;
}

bool WvfAnnotationItem::getReferencedWaveformChannels(OFList<Uint16>& values)
{
    if (!m_referencedChannelsSet)
        return false;
    Uint16 value = 0;
    for (unsigned long i = 0; m_referencedChannels.getUint16(value, i).good(); ++i)
        values.push_back(value);
    return true;
}

bool WvfAnnotationItem::getReferencedSamplePositions(OFList<Uint32>& values)
{
    if (!m_referencedSamplePositionsSet)
        return false;
    Uint32 value = 0;
    for (unsigned long i = 0; m_referencedSamplePositions.getUint32(value, i).good(); ++i)
        values.push_back(value);
    return true;
}

WvfAnnotationModule::WvfAnnotationModule() {}

// Deletes the items together with the codes they own, including those handed over through addItem.
// Pointers obtained from getItem end here.
WvfAnnotationModule::~WvfAnnotationModule()
{
    while (!m_items.empty())
    {
        delete m_items.front();
        m_items.pop_front();
    }
}

// Fails only when the sequence cannot be found; a sequence without items is fine and adds nothing.
// New items go behind those already in the list.
OFCondition WvfAnnotationModule::read(DcmItem* dataset)
{
    DCMWAVE_DEBUG("WvfAnnotationModule: Reading Waveform Annotation Module information");
    DcmSequenceOfItems* sequence = NULL;
    if (dataset == NULL ||
        dataset->findAndGetSequence(DCM_WaveformAnnotationSequence, sequence, OFFalse).bad() ||
        sequence == NULL)
        return makeWvfError("No Waveform Annotation Sequence present");
    // Items are walked in order: getItem(i) seeks from the first item each time, which makes the
    // thousands of beat annotations of a long recording quadratic.
    const unsigned long count = sequence->card();
    DcmObject* sequenceItem = NULL;
    for (unsigned long i = 0; i < count; ++i)
    {
        // Starting from NULL yields the first item, and each call then continues from the item
        // returned before.
        sequenceItem = sequence->nextInContainer(sequenceItem);
        WvfAnnotationItem* item = new WvfAnnotationItem();
        // The status can be dropped because the item's read returns EC_Normal on every path. Items
        // with unreadable values are kept too, so one object is added for each item of the
        // sequence.
        item->read(OFstatic_cast(DcmItem*, sequenceItem));
        m_items.push_back(item);
    }
    return EC_Normal;
}

// A module without annotations writes no sequence at all and counts as success. Otherwise an item
// that fails is logged and skipped over, and the first such error is returned after the rest have
// been written.
OFCondition WvfAnnotationModule::write(DcmItem* dataset) const
{
    DCMWAVE_DEBUG("WvfAnnotationModule: Writing Waveform Annotation Module information");
    if (dataset == NULL)
        return makeWvfError("Nullpointer exception");
    if (m_items.empty())
        return EC_Normal;
    DcmItem* item = NULL;
    // Creates all items up front by asking for the last index: 3 annotations ask for item 2, which
    // makes items 0, 1 and 2. The loop below depends on this, as it takes one sequence item per
    // annotation without testing for NULL.
    OFCondition cond = dataset->findOrCreateSequenceItem(DCM_WaveformAnnotationSequence, item,
                                                         OFstatic_cast(signed long, m_items.size()) - 1);
    if (cond.bad())
    {
        DCMWAVE_DEBUG(
            "WvfAnnotationModule: Error creating 'Waveform Annotation Sequence' or corespoding items: "
            << cond.text());
        return cond;
    }
    DcmSequenceOfItems* sequence = NULL;
    cond = dataset->findAndGetSequence(DCM_WaveformAnnotationSequence, sequence, OFFalse);
    if (cond.bad() || sequence == NULL)
    {
        DCMWAVE_DEBUG("WvfAnnotationModule: Error creating and modifiying 'Waveform Annotation Sequence': "
                      << cond.text());
        return cond.bad() ? cond : EC_IllegalCall;
    }
    OFCondition result = EC_Normal;
    // Walked in order, as in read.
    DcmObject* sequenceItem = NULL;
    // The list and the sequence advance together, so annotation k lands in sequence item k.
    for (OFListConstIterator(WvfAnnotationItem*) it = m_items.begin(); it != m_items.end(); ++it)
    {
        sequenceItem = sequence->nextInContainer(sequenceItem);
        cond = (*it)->write(OFstatic_cast(DcmItem*, sequenceItem));
        if (cond.bad())
        {
            DCMWAVE_DEBUG(
                "WvfAnnotationModule: Error writing one item of 'Wavefom Annotation Sequence', ignoring: "
                << cond.text());
            if (result.good())
                result = cond;
        }
    }
    return result;
}

// The first annotation that fails ends the check, and an empty module passes.
bool WvfAnnotationModule::check(const bool& invent)
{
    for (OFListIterator(WvfAnnotationItem*) it = m_items.begin(); it != m_items.end(); ++it)
        if (!(*it)->check(invent))
            return false;
    return true;
}

// On success the module takes ownership and deletes the item later, so it must come from new and
// be added only once. A NULL pointer is refused and changes nothing.
OFCondition WvfAnnotationModule::addItem(WvfAnnotationItem* item)
{
    if (item == NULL)
        return EC_IllegalCall;
    m_items.push_back(item);
    return EC_Normal;
}

// The index counts from 0; at or beyond the number of items the result is NULL. The module still
// owns the returned item.
WvfAnnotationItem* WvfAnnotationModule::getItem(const unsigned long& index)
{
    if (index >= m_items.size())
        return NULL;
    OFListIterator(WvfAnnotationItem*) it = m_items.begin();
    // A list has no direct access, so the cost grows with the index, and calling this for every
    // index in turn is quadratic.
    for (unsigned long i = 0; i < index; ++i)
        ++it;
    return *it;
}

unsigned long WvfAnnotationModule::getNumberOfItems()
{
    return m_items.size();
}
