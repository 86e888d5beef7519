// Makes workbooks with SheetJS (npm "xlsx") and ExcelJS (npm "exceljs") for
// the XLSX reader's tests: the same "Phasing" sheet as make_python_books.py.
// Run with both packages installed in a scratch folder outside the project:
//   npm install xlsx exceljs && NODE_PATH=$PWD/node_modules node make_js_books.js
// The files are committed; neither package is a build dependency.
const path = require("path");
const XLSX = require("xlsx");
const ExcelJS = require("exceljs");

process.chdir(__dirname);

const phasingCells = [
  ["A1", "Phasing plan"],
  ["C2", "North"], ["D2", "South & East"], ["E2", "Caf\u00e9 \u00fc"], ["G2", "Line1\nLine2"],
  ["C3", "Zone 1"], ["D3", "Zone 2"], ["E3", "Z3"], ["F3", "4"], ["G3", 5], ["H3", "6/7"],
  ["A5", "Zone 2"],
  ["A6", "Stage 1"], ["C6", "A"], ["D6", "e"],
  ["A7", "Stage 2"], ["E7", " E "],
  ["B10", 42], ["B11", 2.5], ["B12", -3], ["B13", new Date(Date.UTC(2024, 2, 5))],
  ["D1000", "far"],
];

function sheetjsBook() {
  const phasing = {};
  for (const [ref, value] of phasingCells) {
    if (value instanceof Date) phasing[ref] = { t: "n", v: 45356, z: "yyyy-mm-dd" };
    else phasing[ref] = { t: typeof value === "number" ? "n" : "s", v: value };
  }
  phasing["!ref"] = "A1:H1000";
  const notes = {
    A1: { t: "s", v: "notes" },
    B2: { t: "n", v: 7 },
    C3: { t: "n", v: 14, f: "B2*2" },
    C4: { t: "s", v: "ab", f: "\"a\"&\"b\"" },
    C6: { t: "b", v: true },
    "!ref": "A1:C6",
  };
  const wb = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(wb, notes, "Notes");
  XLSX.utils.book_append_sheet(wb, phasing, "Phasing");
  XLSX.utils.book_append_sheet(wb, { "!ref": "A1" }, "Empty");
  // Shared strings in one book, the writer's default in the other.
  XLSX.writeFile(wb, "sheetjs_shared.xlsx", { bookSST: true, compression: true });
  XLSX.writeFile(wb, "sheetjs.xlsx", { compression: true });
}

async function exceljsBook() {
  const wb = new ExcelJS.Workbook();
  // Added out of tab order: the sheets' parts are numbered as added.
  const empty = wb.addWorksheet("Empty");
  const phasing = wb.addWorksheet("Phasing");
  const notes = wb.addWorksheet("Notes");
  notes.orderNo = 0;
  phasing.orderNo = 1;
  empty.orderNo = 2;
  for (const [ref, value] of phasingCells) phasing.getCell(ref).value = value;
  phasing.getCell("B13").numFmt = "yyyy-mm-dd";
  notes.getCell("A1").value = "notes";
  notes.getCell("B2").value = 7;
  notes.getCell("C3").value = { formula: "B2*2", result: 14 };
  notes.getCell("C4").value = { formula: "\"a\"&\"b\"", result: "ab" };
  notes.getCell("C5").value = { richText: [{ text: "Zone " }, { font: { bold: true }, text: "9" }] };
  notes.getCell("C6").value = true;
  await wb.xlsx.writeFile("exceljs.xlsx");
}

sheetjsBook();
exceljsBook().catch((e) => {
  console.error(e);
  process.exit(1);
});
