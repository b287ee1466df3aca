// The XMP packet editor on packets as Adobe's toolkit, exiftool and exiv2 write them: the edited property
// changes, every other byte stays.
#include "platform/imagebox/metadata/XmpPacketEdit.h"
#include <gtest/gtest.h>

using namespace xmpedit;

namespace {
// Properties are looked up by namespace URI and local name. The prefix travels separately in
// set(), where it is only needed for writing.
const QString kDc = "http://purl.org/dc/elements/1.1/";
const QString kPs = "http://ns.adobe.com/photoshop/1.0/";

// exiftool's layout: one description per namespace, attributes in single quotes, a BOM in the header.
const QByteArray kExiftool =
    "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
    "<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='Image::ExifTool 12.57'>\n"
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n\n"
    " <rdf:Description rdf:about=''\n  xmlns:MicrosoftPhoto='http://ns.microsoft.com/photo/1.0'>\n"
    "  <MicrosoftPhoto:Rating>75</MicrosoftPhoto:Rating>\n </rdf:Description>\n\n"
    " <rdf:Description rdf:about=''\n  xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
    "  <dc:description>\n   <rdf:Alt>\n    <rdf:li xml:lang='x-default'>Old caption</rdf:li>\n"
    "   </rdf:Alt>\n  </dc:description>\n"
    "  <dc:subject>\n   <rdf:Bag>\n    <rdf:li>one</rdf:li>\n    <rdf:li>two</rdf:li>\n"
    "   </rdf:Bag>\n  </dc:subject>\n </rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n"
    "                                        \n<?xpacket end='w'?>";

// Adobe's compact form: simple properties as attributes of a self-closing description.
const QByteArray kCompact = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                            "rdf:about=\"uuid:1\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
                            "photoshop:City=\"Town\"/></rdf:RDF></x:xmpmeta>";
}

// The expected packet is built from the original by one text replacement, so comparing all bytes
// also proves that quotes, line breaks, padding and the BOM stay as exiftool wrote them.
TEST(XmpPacketEdit, AlternativeItemIsReplacedInPlace)
{
    Packet p(kExiftool);
    ASSERT_TRUE(p.editable());
    EXPECT_EQ(p.value(kDc, "description"), "Old caption");
    EXPECT_EQ(p.items(kDc, "subject"), (QStringList{"one", "two"}));
    p.set({kDc, "dc", "description", Form::LangAlt}, {"New & <caption>"});
    QByteArray want = kExiftool;
    // "Old caption" occurs once in the packet, so this changes one place. The value goes in
    // unescaped through set() and must come out as XML text, with &, < and > as entities.
    want.replace("Old caption", "New &amp; &lt;caption&gt;");
    EXPECT_EQ(p.bytes(), want);
    EXPECT_EQ(Packet(p.bytes()).value(kDc, "description"), "New & <caption>");
}

TEST(XmpPacketEdit, ArraysAreRewrittenAndPropertiesAddedAndRemoved)
{
    Packet p(kExiftool);
    // The list handed in replaces the whole array and is not merged with it: "one" stays, "two"
    // goes, "three" comes.
    p.set({kDc, "dc", "subject", Form::Bag}, {"one", "three"});
    EXPECT_EQ(Packet(p.bytes()).items(kDc, "subject"), (QStringList{"one", "three"}));
    // The packet declares no photoshop namespace, so this has to bring the declaration along with
    // the property. The dc creator below is also new, but its namespace is already declared.
    p.set({kPs, "photoshop", "City", Form::Simple}, {"Oslo"});
    p.set({kDc, "dc", "creator", Form::Seq}, {"Ann"});
    const Packet q(p.bytes());
    EXPECT_EQ(q.value(kPs, "City"), "Oslo");
    EXPECT_EQ(q.items(kDc, "creator"), QStringList{"Ann"});
    EXPECT_TRUE(p.bytes().contains("<MicrosoftPhoto:Rating>75</MicrosoftPhoto:Rating>"));
    // The run of spaces before the trailer must survive edits that make the packet longer.
    EXPECT_TRUE(p.bytes().endsWith("                                        \n<?xpacket end='w'?>"));
    // An empty list removes the property. Searching for the bare word afterwards proves that the
    // element itself went, not only its items.
    p.set({kDc, "dc", "subject", Form::Bag}, {});
    EXPECT_TRUE(Packet(p.bytes()).items(kDc, "subject").isEmpty());
    EXPECT_FALSE(p.bytes().contains("subject"));
}

TEST(XmpPacketEdit, CompactDescriptionKeepsItsAboutAndTakesElements)
{
    Packet p(kCompact);
    ASSERT_TRUE(p.editable());
    EXPECT_EQ(p.value(kPs, "City"), "Town");
    // The quotes would end a double-quoted attribute early, so they must be escaped or the value
    // stored another way. Reading the result back checks the value without fixing which way is
    // used.
    p.set({kPs, "photoshop", "City", Form::Simple}, {"Malmö \"C\""});
    // A language alternative needs nested elements, which an attribute cannot hold, while the only
    // description here is self-closing.
    p.set({kDc, "dc", "title", Form::LangAlt}, {"T"});
    const QByteArray b = p.bytes();
    EXPECT_TRUE(b.contains("rdf:about=\"uuid:1\""));
    const Packet q(b);
    EXPECT_EQ(q.value(kPs, "City"), "Malmö \"C\"");
    EXPECT_EQ(q.value(kDc, "title"), "T");
    p.set({kPs, "photoshop", "City", Form::Simple}, {});
    // A property that is gone reads as a null string, not merely an empty one.
    EXPECT_TRUE(Packet(p.bytes()).value(kPs, "City").isNull());
}

TEST(XmpPacketEdit, UnparsablePacketIsNeverChanged)
{
    // rdf:RDF is never closed, so parsing fails. After that set() must do nothing and bytes() must
    // hand back the input as it came.
    Packet p("<x:xmpmeta><rdf:RDF></x:xmpmeta>");
    EXPECT_FALSE(p.editable());
    p.set({kDc, "dc", "title", Form::LangAlt}, {"T"});
    EXPECT_EQ(p.bytes(), "<x:xmpmeta><rdf:RDF></x:xmpmeta>");
    // The starting packet for pictures without metadata has to be editable, also for a namespace
    // and prefix that the caller makes up.
    Packet empty(emptyPacket());
    empty.set({"http://ns.example/1/", "ex", "Note", Form::Simple}, {"n"});
    EXPECT_EQ(Packet(empty.bytes()).value("http://ns.example/1/", "Note"), "n");
}
