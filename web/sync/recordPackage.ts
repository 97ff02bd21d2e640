// The training-record package "corvina.training-records" v2: its shape, its
// limits and the checks every package passes before it leaves the program.
import { canonicalJson, checkJsonTree, jsonBytes } from './jsonTree';
import { normalizeMainlandPhone } from './mainlandPhone';
import {
  checkIsoTime,
  checkRequiredText,
  checkText,
  fail,
  isoInstant,
  requireObject,
  type JsonObject,
} from './packageFields';

export const PACKAGE_SCHEMA = 'corvina.training-records';
export const PACKAGE_VERSION = 2;

export const packageLimits = {
  fileBytes: 5_242_880,
  recordsPerPackage: 2000,
  metricsPerRecord: 100,
  jsonDepth: 12,
  jsonNodes: 150_000,
} as const;

const CONDITIONS_BYTES = 24_576;
const METRIC_TEXT_LIMIT = 3000;

export const SOURCE_PRODUCTS = ['rhythm'] as const;
export type SourceProduct = (typeof SOURCE_PRODUCTS)[number];

const DATA_SOURCES = ['measured', 'simulation', 'replay', 'manual', 'unknown'] as const;
export type DataSource = (typeof DATA_SOURCES)[number];

export interface PackagePerson {
  phone: string;
  name: string | null;
  birthYear: number | null;
  sex: 'male' | 'female' | null;
}

export interface RecordMetric {
  key: string;
  label: string;
  value: number | string | boolean | null;
  unit: string | null;
}

export interface PackageRecord {
  localId: string;
  startedAt: string | null;
  endedAt: string | null;
  dataSource: DataSource;
  task: { id: string; name: string };
  conditions: JsonObject;
  metrics: RecordMetric[];
  notes: string | null;
}

export interface TrainingRecordPackage {
  schema: typeof PACKAGE_SCHEMA;
  version: typeof PACKAGE_VERSION;
  exportedAt: string;
  sourceProduct: SourceProduct;
  sourceVersion: string | null;
  person: PackagePerson;
  participant: { localId: string; displayName: string | null };
  records: PackageRecord[];
}

function checkBirthYear(value: unknown): number | null {
  if (value === null || value === undefined) return null;
  const year = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : Number.NaN;
  // An empty or blank text converts to 0, which the range refuses.
  if (!Number.isInteger(year) || year < 1900 || year > new Date().getFullYear()) fail('出生年份不正确。');
  return year;
}

export function validatePerson(value: unknown): PackagePerson {
  const person = requireObject(value, 'person');
  const phone = normalizeMainlandPhone(person.phone);
  if (phone === null) fail('person.phone 必须是 11 位大陆手机号。');
  const birthYear = checkBirthYear(person.birthYear);
  const sex = person.sex;
  if (sex !== undefined && sex !== null && sex !== 'male' && sex !== 'female') fail('性别只能是 male/female/null。');
  const name = checkText(person.name, '姓名', 80, true);
  return { phone, name, birthYear, sex: sex ?? null };
}

function validateMetric(value: unknown, seen: Set<string>): RecordMetric {
  const metric = requireObject(value, '指标');
  const key = checkRequiredText(metric.key, '指标 key', 100);
  if (seen.has(key)) fail(`同一记录指标 key 重复：${key}。`);
  seen.add(key);
  const metricValue = metric.value;
  if (metricValue !== null && !['number', 'string', 'boolean'].includes(typeof metricValue)) {
    fail('指标值只能是数字、文字、布尔或 null。');
  }
  if (typeof metricValue === 'string' && metricValue.length > METRIC_TEXT_LIMIT) fail('指标文字过长。');
  const label = checkRequiredText(metric.label, '指标名称', 160);
  const unit = checkText(metric.unit, '指标单位', 80, true);
  return { key, label, value: metricValue as RecordMetric['value'], unit };
}

/** Checks the record at position `position` (counted from 1). */
export function validateRecord(value: unknown, position: number): PackageRecord {
  const record = requireObject(value, `第 ${position} 条记录`);
  const task = requireObject(record.task, 'task');
  const dataSource = record.dataSource;
  if (!(DATA_SOURCES as readonly unknown[]).includes(dataSource)) {
    fail('dataSource 必须是 measured/simulation/replay/manual/unknown。');
  }
  if (!Array.isArray(record.metrics) || record.metrics.length > packageLimits.metricsPerRecord) {
    fail(`每条记录最多 ${packageLimits.metricsPerRecord} 项指标。`);
  }
  const seen = new Set<string>();
  const metrics = record.metrics.map((metric) => validateMetric(metric, seen));
  const conditions = record.conditions === undefined ? {} : requireObject(record.conditions, 'conditions');
  if (jsonBytes(conditions) > CONDITIONS_BYTES) fail('单条记录的测量条件超过 24 KiB。');
  const localId = checkRequiredText(record.localId, '原始场次 ID', 160);
  const startedAt = checkIsoTime(record.startedAt, '开始时间', true);
  const endedAt = checkIsoTime(record.endedAt, '结束时间', true);
  const taskId = checkRequiredText(task.id, '任务 ID', 160);
  const taskName = checkRequiredText(task.name, '任务名称', 240);
  const notes = checkText(record.notes, '备注', METRIC_TEXT_LIMIT, true);
  if (startedAt !== null && endedAt !== null && isoInstant(endedAt) < isoInstant(startedAt)) {
    fail('结束时间早于开始时间。');
  }
  return {
    localId,
    startedAt,
    endedAt,
    dataSource: dataSource as DataSource,
    task: { id: taskId, name: taskName },
    conditions: JSON.parse(JSON.stringify(conditions)) as JsonObject,
    metrics,
    notes,
  };
}

export function validateRecordPackage(value: unknown): TrainingRecordPackage {
  const pkg = requireObject(value, '记录包');
  if (pkg.schema !== PACKAGE_SCHEMA || pkg.version !== PACKAGE_VERSION) fail(`需要 ${PACKAGE_SCHEMA} v2。`);
  if (!(SOURCE_PRODUCTS as readonly unknown[]).includes(pkg.sourceProduct)) fail('未知来源产品。');
  const participant = requireObject(pkg.participant, 'participant');
  if (!Array.isArray(pkg.records) || pkg.records.length > packageLimits.recordsPerPackage) {
    fail(`每包最多 ${packageLimits.recordsPerPackage} 条记录。`);
  }
  const exportedAt = checkIsoTime(pkg.exportedAt, '导出时间') as string;
  const sourceVersion = checkText(pkg.sourceVersion, '来源软件版本', 80, true);
  const person = validatePerson(pkg.person);
  const localId = checkRequiredText(participant.localId, '原始成员 ID', 160);
  const displayName = checkText(participant.displayName, '显示姓名', 160, true);
  const records = pkg.records.map((record, index) => validateRecord(record, index + 1));
  const firstContent = new Map<string, string>();
  for (const record of records) {
    const content = canonicalJson(record);
    const earlier = firstContent.get(record.localId);
    if (earlier === undefined) firstContent.set(record.localId, content);
    else if (earlier !== content) fail(`同 ID 异内容：${record.localId}。`);
  }
  return {
    schema: PACKAGE_SCHEMA,
    version: PACKAGE_VERSION,
    exportedAt,
    sourceProduct: pkg.sourceProduct as SourceProduct,
    sourceVersion,
    person,
    participant: { localId, displayName },
    records,
  };
}

/** Stamps, checks and size-limits a package made from `content` (which may override the stamp). */
export function createRecordPackage(content: unknown): TrainingRecordPackage {
  const given = requireObject(content, '记录包');
  checkJsonTree(given);
  const pkg = validateRecordPackage({
    schema: PACKAGE_SCHEMA,
    version: PACKAGE_VERSION,
    exportedAt: new Date().toISOString(),
    ...given,
  });
  if (jsonBytes(pkg) > packageLimits.fileBytes) fail('记录包超过 5 MiB，请分批。');
  return pkg;
}
