/*
 * Namespace and relationship-type URIs, kept as constant character arrays and shared by the part
 * generators. They cover the packaging namespaces for content types and relationships, the
 * wordprocessing and drawing namespaces declared on part roots, and the relationship types that
 * link the package to its main part and that part to styles and numbering. Being inline constexpr,
 * each has a single definition across all translation units that include it.
 */
#pragma once

namespace quillforge::ns {

// Open Packaging Conventions.
inline constexpr char kContentTypes[] = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr char kPackageRelationships[] =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// ECMA-376 Transitional.
inline constexpr char kWordprocessingMain[] =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr char kRelationships[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr char kWordprocessingDrawing[] =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr char kDrawingMain[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr char kDrawingPicture[] =
    "http://schemas.openxmlformats.org/drawingml/2006/picture";

// Relationship types.
inline constexpr char kOfficeDocumentRelationship[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr char kStylesRelationship[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr char kNumberingRelationship[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";

}  // namespace quillforge::ns
