/*
 * Builds the package's content-type part: a Types root in the package content-types namespace, and
 * two Default entries that map the rels and xml extensions to their media types. Override entries
 * then give the main document and styles parts their wordprocessing types. The numbering override
 * is added only when the caller passes hasLists, the same flag RelsXml::generateDocumentRels uses
 * to add the numbering relationship.
 */
#include "quillforge/xml_parts/content_types_xml.h"

#include "quillforge/xml_parts/namespaces.h"
#include "quillforge/xml_parts/xml_writer.h"

namespace quillforge {

QString ContentTypesXml::generate(bool hasLists) {
  XmlWriter out;
  out.start(QStringLiteral("Types"), {{QStringLiteral("xmlns"), ns::kContentTypes}});
  out.empty(QStringLiteral("Default"),
            {{QStringLiteral("Extension"), QStringLiteral("rels")},
             {QStringLiteral("ContentType"),
              QStringLiteral("application/vnd.openxmlformats-package.relationships+xml")}});
  out.empty(QStringLiteral("Default"), {{QStringLiteral("Extension"), QStringLiteral("xml")},
                                        {QStringLiteral("ContentType"),
                                         QStringLiteral("application/xml")}});
  // Each Override names one part by its absolute path in the package. It writes into the same
  // writer, so the overrides land inside Types in call order.
  const auto override = [&out](const QString& partName, const QString& contentType) {
    out.empty(QStringLiteral("Override"), {{QStringLiteral("PartName"), partName},
                                           {QStringLiteral("ContentType"), contentType}});
  };
  override(QStringLiteral("/word/document.xml"),
           QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml."
                          "document.main+xml"));
  override(QStringLiteral("/word/styles.xml"),
           QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml."
                          "styles+xml"));
  // Keep this flag in step with the one passed to RelsXml::generateDocumentRels, which adds the
  // numbering relationship under the same condition.
  if (hasLists) {
    override(QStringLiteral("/word/numbering.xml"),
             QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml."
                            "numbering+xml"));
  }
  out.end();
  return out.text();
}

}  // namespace quillforge
