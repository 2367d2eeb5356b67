/*
 * Builds the two relationship parts. The package-level part links the package to the main
 * document, with a target relative to the package root. The document-level part links to styles
 * and, when there are lists, to numbering, with targets relative to the word folder beside it.
 * Both use the package relationships namespace on their root.
 */
#include "quillforge/xml_parts/rels_xml.h"

#include "quillforge/xml_parts/namespaces.h"
#include "quillforge/xml_parts/xml_writer.h"

namespace quillforge {

namespace {

void relationship(XmlWriter& out, const QString& id, const QString& type, const QString& target) {
  out.empty(QStringLiteral("Relationship"), {{QStringLiteral("Id"), id},
                                             {QStringLiteral("Type"), type},
                                             {QStringLiteral("Target"), target}});
}

}  // namespace

QString RelsXml::generateMainRels() {
  XmlWriter out;
  out.start(QStringLiteral("Relationships"),
            {{QStringLiteral("xmlns"), ns::kPackageRelationships}});
  relationship(out, QStringLiteral("rId1"), ns::kOfficeDocumentRelationship,
               QStringLiteral("word/document.xml"));
  out.end();
  return out.text();
}

QString RelsXml::generateDocumentRels(bool hasLists) {
  XmlWriter out;
  out.start(QStringLiteral("Relationships"),
            {{QStringLiteral("xmlns"), ns::kPackageRelationships}});
  relationship(out, QStringLiteral("rId1"), ns::kStylesRelationship, QStringLiteral("styles.xml"));
  // Relationship ids are local to each rels part, so rId1 appears in both parts. rId2 exists only
  // when there are lists.
  if (hasLists) {
    relationship(out, QStringLiteral("rId2"), ns::kNumberingRelationship,
                 QStringLiteral("numbering.xml"));
  }
  out.end();
  return out.text();
}

}  // namespace quillforge
