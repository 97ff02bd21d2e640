import { createRecordPackage, validatePerson, validateRecord, validateRecordPackage } from './recordPackage';
import { fullPackage, packageContent, recordContent } from './testing/fixtures';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2024-05-01T08:02:00.000Z'));
});
afterEach(() => vi.useRealTimers());

describe('validatePerson', () => {
  it('normalises the person', () => {
    expect(validatePerson({ phone: '+86 138-0013-8000', name: ' 小明 ', birthYear: '1990', sex: 'female' })).toEqual({
      phone: '13800138000',
      name: '小明',
      birthYear: 1990,
      sex: 'female',
    });
    expect(validatePerson({ phone: '13800138000' })).toEqual({ phone: '13800138000', name: null, birthYear: null, sex: null });
  });

  it.each<[string, Record<string, unknown>, string]>([
    ['a bad phone', { phone: '12800138000' }, 'person.phone 必须是 11 位大陆手机号。'],
    ['birth year 1899', { birthYear: 1899 }, '出生年份不正确。'],
    ['next year', { birthYear: 2025 }, '出生年份不正确。'],
    ['a fractional year', { birthYear: 1990.5 }, '出生年份不正确。'],
    ['an empty year text', { birthYear: '' }, '出生年份不正确。'],
    ['a boolean year', { birthYear: true }, '出生年份不正确。'],
    ['sex unspecified', { sex: 'unspecified' }, '性别只能是 male/female/null。'],
    ['a name of 81', { name: 'a'.repeat(81) }, '姓名 应为 1～80 字符的文字。'],
  ])('refuses %s', (_name, change, message) => {
    expect(() => validatePerson({ phone: '13800138000', ...change })).toThrow(message);
  });

  it('accepts the current year', () => {
    expect(validatePerson({ phone: '13800138000', birthYear: 2024 }).birthYear).toBe(2024);
  });
});

describe('validateRecord', () => {
  const hundred = Array.from({ length: 100 }, (_, i) => ({ key: `k${i}`, label: `k${i}`, value: i, unit: null }));

  it('normalises a record with its members in order', () => {
    const record = validateRecord(
      recordContent({ localId: ' s-1 ', conditions: undefined, metrics: [{ key: ' a ', label: 'A', value: 'x' }], notes: undefined }),
      1,
    );
    expect(Object.keys(record)).toEqual(['localId', 'startedAt', 'endedAt', 'dataSource', 'task', 'conditions', 'metrics', 'notes']);
    expect(record).toMatchObject({ localId: 's-1', conditions: {}, metrics: [{ key: 'a', label: 'A', value: 'x', unit: null }], notes: null });
  });

  it('deep-copies the conditions', () => {
    const conditions = { inner: { a: 1 } };
    const record = validateRecord(recordContent({ conditions }), 1);
    expect(record.conditions).toEqual(conditions);
    expect(record.conditions.inner).not.toBe(conditions.inner);
  });

  it.each<[string, Record<string, unknown>]>([
    ['100 metrics', { metrics: hundred }],
    ['equal start and end', { endedAt: '2024-05-01T08:00:00.000Z' }],
    ['an end after the start in another zone', { startedAt: '2024-05-01T16:00:00+08:00', endedAt: '2024-05-01T08:00:01Z' }],
    ['no times', { startedAt: null, endedAt: null }],
    ['a metric text of 3000', { metrics: [{ key: 'a', label: 'A', value: 'x'.repeat(3000), unit: null }] }],
    ['conditions of exactly 24 KiB', { conditions: { a: 'x'.repeat(24_576 - 8) } }],
  ])('accepts %s', (_name, change) => {
    expect(() => validateRecord(recordContent(change), 1)).not.toThrow();
  });

  it.each<[string, unknown, string]>([
    ['a record that is no object', 'x', '第 3 条记录 必须是对象。'],
    ['a task that is no object', recordContent({ task: 'rhythm' }), 'task 必须是对象。'],
    ['an unknown data source', recordContent({ dataSource: 'guess' }), 'dataSource 必须是 measured/simulation/replay/manual/unknown。'],
    ['101 metrics', recordContent({ metrics: [...hundred, { key: 'x', label: 'x', value: 1 }] }), '每条记录最多 100 项指标。'],
    ['metrics that are no list', recordContent({ metrics: {} }), '每条记录最多 100 项指标。'],
    ['a metric that is no object', recordContent({ metrics: [1] }), '指标 必须是对象。'],
    ['a metric key of 101', recordContent({ metrics: [{ key: 'k'.repeat(101), label: 'x', value: 1 }] }), '指标 key 应为 1～100 字符的文字。'],
    [
      'a key repeated after trimming',
      recordContent({ metrics: [{ key: 'a', label: 'A', value: 1 }, { key: ' a', label: 'A', value: 2 }] }),
      '同一记录指标 key 重复：a。',
    ],
    ['an object value', recordContent({ metrics: [{ key: 'a', label: 'A', value: {} }] }), '指标值只能是数字、文字、布尔或 null。'],
    ['a missing value', recordContent({ metrics: [{ key: 'a', label: 'A' }] }), '指标值只能是数字、文字、布尔或 null。'],
    ['a metric text of 3001', recordContent({ metrics: [{ key: 'a', label: 'A', value: 'x'.repeat(3001) }] }), '指标文字过长。'],
    ['a missing label', recordContent({ metrics: [{ key: 'a', value: 1 }] }), '指标名称 应为 1～160 字符的文字。'],
    ['a unit of 81', recordContent({ metrics: [{ key: 'a', label: 'A', value: 1, unit: 'u'.repeat(81) }] }), '指标单位 应为 1～80 字符的文字。'],
    ['null conditions', recordContent({ conditions: null }), 'conditions 必须是对象。'],
    ['conditions one byte over 24 KiB', recordContent({ conditions: { a: 'x'.repeat(24_576 - 7) } }), '单条记录的测量条件超过 24 KiB。'],
    ['conditions over 24 KiB in UTF-8', recordContent({ conditions: { a: '节'.repeat(8200) } }), '单条记录的测量条件超过 24 KiB。'],
    ['no local id', recordContent({ localId: '' }), '原始场次 ID 应为 1～160 字符的文字。'],
    ['a start without zone', recordContent({ startedAt: '2024-05-01T08:00:00' }), '开始时间 必须是带时区的 ISO 时间。'],
    ['an end without zone', recordContent({ endedAt: '2024-05-01T08:00:00' }), '结束时间 必须是带时区的 ISO 时间。'],
    ['a task without id', recordContent({ task: { name: 'x' } }), '任务 ID 应为 1～160 字符的文字。'],
    ['a task name of 241', recordContent({ task: { id: 'rhythm', name: 'n'.repeat(241) } }), '任务名称 应为 1～240 字符的文字。'],
    ['notes of 3001', recordContent({ notes: 'n'.repeat(3001) }), '备注 应为 1～3000 字符的文字。'],
    ['an end before the start', recordContent({ endedAt: '2024-05-01T07:59:59.999Z' }), '结束时间早于开始时间。'],
  ])('refuses %s', (_name, value, message) => {
    expect(() => validateRecord(value, 3)).toThrow(message);
  });
});

describe('validateRecordPackage', () => {
  it('answers the normalised package with members in order', () => {
    const pkg = validateRecordPackage(fullPackage({ sourceVersion: undefined, participant: { localId: ' p-1 ' } }));
    expect(Object.keys(pkg)).toEqual(['schema', 'version', 'exportedAt', 'sourceProduct', 'sourceVersion', 'person', 'participant', 'records']);
    expect(pkg.sourceVersion).toBeNull();
    expect(pkg.participant).toEqual({ localId: 'p-1', displayName: null });
  });

  it('keeps records that share an id and their content', () => {
    const pkg = validateRecordPackage(fullPackage({ records: [recordContent(), recordContent({ localId: ' s-1' })] }));
    expect(pkg.records).toHaveLength(2);
  });

  it('passes 2000 records through the count rule', () => {
    const records = Array.from({ length: 2000 }, (_, i) => recordContent({ localId: `s-${i}` }));
    expect(validateRecordPackage(fullPackage({ records })).records).toHaveLength(2000);
  });

  it.each<[string, unknown, string]>([
    ['a package that is no object', [], '记录包 必须是对象。'],
    ['another schema', { ...fullPackage(), schema: 'corvina.records' }, '需要 corvina.training-records v2。'],
    ['version 1', { ...fullPackage(), version: 1 }, '需要 corvina.training-records v2。'],
    ['version as text', { ...fullPackage(), version: '2' }, '需要 corvina.training-records v2。'],
    ['an unknown product', fullPackage({ sourceProduct: 'neck' }), '未知来源产品。'],
    ['a participant that is no object', fullPackage({ participant: null }), 'participant 必须是对象。'],
    ['2001 records', fullPackage({ records: Array.from({ length: 2001 }, () => recordContent()) }), '每包最多 2000 条记录。'],
    ['records that are no list', fullPackage({ records: {} }), '每包最多 2000 条记录。'],
    ['an export time without zone', { ...fullPackage(), exportedAt: '2024-05-01T08:00:00' }, '导出时间 必须是带时区的 ISO 时间。'],
    ['an empty version', fullPackage({ sourceVersion: '' }), '来源软件版本 应为 1～80 字符的文字。'],
    ['a bad phone', fullPackage({ person: { phone: '123' } }), 'person.phone 必须是 11 位大陆手机号。'],
    ['no participant id', fullPackage({ participant: { displayName: 'x' } }), '原始成员 ID 应为 1～160 字符的文字。'],
    ['a display name of 161', fullPackage({ participant: { localId: 'p', displayName: 'd'.repeat(161) } }), '显示姓名 应为 1～160 字符的文字。'],
    ['a bad third record', fullPackage({ records: [recordContent(), recordContent({ localId: 's-2' }), 7] }), '第 3 条记录 必须是对象。'],
    [
      'one id with two contents',
      fullPackage({ records: [recordContent(), recordContent({ notes: '不同' })] }),
      '同 ID 异内容：s-1。',
    ],
  ])('refuses %s', (_name, value, message) => {
    expect(() => validateRecordPackage(value)).toThrow(message);
  });
});

describe('createRecordPackage', () => {
  it('stamps the package with the current UTC time', () => {
    const pkg = createRecordPackage(packageContent());
    expect(pkg.schema).toBe('corvina.training-records');
    expect(pkg.version).toBe(2);
    expect(pkg.exportedAt).toBe('2024-05-01T08:02:00.000Z');
  });

  it('lets the content override the stamp', () => {
    expect(createRecordPackage(packageContent({ exportedAt: '2024-01-01T00:00:00+08:00' })).exportedAt).toBe('2024-01-01T00:00:00+08:00');
    expect(() => createRecordPackage(packageContent({ version: 3 }))).toThrow('需要 corvina.training-records v2。');
  });

  it.each<[string, unknown, string]>([
    ['content that is no object', 'x', '记录包 必须是对象。'],
    ['a constructor member in conditions', packageContent({ records: [recordContent({ conditions: { constructor: 'x' } })] }), '拒绝危险字段：constructor。'],
    ['a task name left out', packageContent({ records: [recordContent({ task: { id: 'rhythmX', name: undefined } })] }), 'JSON 包含不支持的数据类型。'],
  ])('walks the tree first: %s', (_name, value, message) => {
    expect(() => createRecordPackage(value)).toThrow(message);
  });

  describe('size limit', () => {
    // 250 records padded through their conditions so that the package's JSON
    // text is exactly `bytes` long; each pad stays below the 24 KiB rule.
    function contentOfSize(bytes: number): Record<string, unknown> {
      const count = 250;
      const pads = Array.from({ length: count }, () => ({ pad: '' }));
      const records = pads.map((conditions, i) => recordContent({ localId: `s-${i}`, conditions }));
      const content = packageContent({ records });
      const need = bytes - new TextEncoder().encode(JSON.stringify(createRecordPackage(content))).length;
      pads.forEach((conditions, i) => {
        conditions.pad = 'x'.repeat(Math.floor(need / count) + (i === 0 ? need % count : 0));
      });
      return content;
    }

    it('passes a package of exactly 5 MiB', () => {
      const pkg = createRecordPackage(contentOfSize(5_242_880));
      expect(new TextEncoder().encode(JSON.stringify(pkg)).length).toBe(5_242_880);
    });

    it('refuses one byte more', () => {
      expect(() => createRecordPackage(contentOfSize(5_242_881))).toThrow('记录包超过 5 MiB，请分批。');
    });
  });
});
