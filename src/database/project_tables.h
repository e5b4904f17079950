#pragma once
// The 25 tables of a project database, in the order the schema check treats them, each group in a file
// of its own.
#include "table_schema.h"

namespace kestal::schema {

// MapData, Config, Profiles, voltFreePIR, holidayEnable, canDmx, ziCub, canPIR, canVFR, canPlate.
QList<TableSchema> radioModuleTables();
// canPlateMaps with its built-in templates.
QList<TableSchema> mapTemplateTables();
// canLink, Rooms, Groups, InfraRed, KVHH_Audio, KVHH_Audio_KeyMap.
QList<TableSchema> roomTables();
// reception.
QList<TableSchema> receptionTables();
// Events, Macro, CustomString, TZ4Map, BridgeEvents, BridgeMaps, BridgeMacro.
QList<TableSchema> clockBridgeTables();

// All of them, in order.
const QList<TableSchema>& projectTables();
// Every column of the program's in `table`: those the schema check adds and those the factory database
// brings.
QList<TableColumn> programColumns(const TableSchema& table);
// The conversions the upgrade runs on `table`, in order: its own, then that of older column types. The
// check made before the upgrade reads the same list.
QList<TableStepPtr> columnConversions(const TableSchema& table);

// The dimming curve of the built-in profile "Linear (Read Only)": 64 points, level round(100 k / 63),
// each the Windows-1252 character of code 32 + level.
QString linearProfileCurve();

}  // namespace kestal::schema
