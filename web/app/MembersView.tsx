import { useMemo, useRef, useState, type FormEvent } from 'react';
import { messageOf } from '../lib/errorMessage';
import type { Participant } from '../records/trainingTypes';
import type { MemberCounts } from './memberCounts';
import { ageInYears, birthDateFromFields, dateFieldDigits, monthComplete } from './birthDate';
import { searchParticipants } from './memberSearch';
import { sortByName } from './names';
import './MembersView.css';

export type NewParticipantGender = 'female' | 'male';

export interface MembersViewProps {
  participants: Participant[];
  /** Rounds trained, by participant id. */
  counts: MemberCounts;
  selectedId: string;
  select: (id: string) => void;
  add: (name: string, birthDate: string | undefined, gender: NewParticipantGender) => Promise<void>;
}

const FIRST_SUGGESTED_YEAR = 1920;
const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

/** The participants page: pick the one to train, or create a new one. */
export default function MembersView({ participants, counts, selectedId, select, add }: MembersViewProps) {
  const [query, setQuery] = useState('');
  const [name, setName] = useState('');
  const [year, setYear] = useState('');
  const [month, setMonth] = useState('');
  const [day, setDay] = useState('');
  const [gender, setGender] = useState<NewParticipantGender>();
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState('');
  const monthRef = useRef<HTMLInputElement>(null);
  const dayRef = useRef<HTMLInputElement>(null);

  const listed = useMemo(() => sortByName(searchParticipants(participants, query)), [participants, query]);
  const birth = birthDateFromFields(year, month, day);
  const age = birth.valid && birth.birthDate ? ageInYears(birth.birthDate) : undefined;
  const currentYear = new Date().getFullYear();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!gender) {
      setMessage('请选择性别');
      return;
    }
    if (!birth.valid) {
      setMessage('出生日期不对，请检查年月日');
      return;
    }
    setSaving(true);
    setMessage('');
    try {
      await add(name.trim(), birth.birthDate, gender);
      setName('');
      setYear('');
      setMonth('');
      setDay('');
      setGender(undefined);
    } catch (failure) {
      setMessage(messageOf(failure) ?? '训练对象保存失败。');
    } finally {
      setSaving(false);
    }
  };

  return (
    <main className="rhythm-page rhythm-members-page">
      <section className="rhythm-member-section">
        <div className="rhythm-member-head">
          <h1>训练对象</h1>
          <input
            type="search"
            placeholder="搜索姓名"
            aria-label="搜索训练对象"
            value={query}
            onChange={(e) => setQuery(e.target.value)}
          />
        </div>
        <div className="rhythm-member-list">
          {listed.map((p) => (
            <button
              key={p.id}
              type="button"
              className={p.id === selectedId ? 'selected' : undefined}
              onClick={() => select(p.id)}
            >
              <span className="rhythm-member-name">
                <strong>{p.name}</strong>
                {p.birthDate && <small>{p.birthDate}</small>}
              </span>
              <span className="rhythm-member-count">{counts.get(p.id) ?? 0}次训练</span>
            </button>
          ))}
          {participants.length === 0 && <p className="rhythm-member-empty">还没有训练对象</p>}
          {participants.length > 0 && listed.length === 0 && <p className="rhythm-member-empty">没有找到「{query.trim()}」</p>}
        </div>
      </section>

      <form className="rhythm-member-form" onSubmit={(e) => void submit(e)}>
        <h2>建立训练对象</h2>
        <label className="rhythm-field">
          <span>姓名</span>
          <input required value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <div className="rhythm-field">
          <span>
            出生日期{age !== undefined && <em className="rhythm-member-age"> {age} 岁</em>}
          </span>
          <div className="rhythm-date-fields">
            <input
              inputMode="numeric"
              aria-label="出生年份"
              list="rhythm-birth-years"
              value={year}
              onChange={(e) => {
                const next = dateFieldDigits(e.target.value, 4);
                setYear(next);
                if (next.length === 4) monthRef.current?.focus();
              }}
            />
            <span>年</span>
            <input
              ref={monthRef}
              inputMode="numeric"
              aria-label="出生月份"
              list="rhythm-birth-months"
              value={month}
              onChange={(e) => {
                const next = dateFieldDigits(e.target.value, 2);
                setMonth(next);
                if (next !== '' && monthComplete(next)) dayRef.current?.focus();
              }}
            />
            <span>月</span>
            <input
              ref={dayRef}
              inputMode="numeric"
              aria-label="出生日"
              list="rhythm-birth-days"
              value={day}
              onChange={(e) => setDay(dateFieldDigits(e.target.value, 2))}
            />
            <span>日</span>
          </div>
          <datalist id="rhythm-birth-years">
            {range(FIRST_SUGGESTED_YEAR, currentYear)
              .reverse()
              .map((y) => (
                <option key={y} value={y} />
              ))}
          </datalist>
          <datalist id="rhythm-birth-months">
            {range(1, 12).map((m) => (
              <option key={m} value={m} />
            ))}
          </datalist>
          <datalist id="rhythm-birth-days">
            {range(1, 31).map((d) => (
              <option key={d} value={d} />
            ))}
          </datalist>
        </div>
        <div className="rhythm-field">
          <span id="rhythm-gender-label">性别</span>
          <div className="rhythm-gender" role="radiogroup" aria-labelledby="rhythm-gender-label">
            {(
              [
                ['female', '女'],
                ['male', '男'],
              ] as const
            ).map(([value, label]) => (
              <button
                key={value}
                type="button"
                role="radio"
                aria-checked={gender === value}
                className={gender === value ? 'on' : undefined}
                onClick={() => setGender(value)}
              >
                {label}
              </button>
            ))}
          </div>
        </div>
        {message && (
          <p className="rhythm-member-message" role="alert">
            {message}
          </p>
        )}
        <button type="submit" className="rhythm-primary" disabled={saving}>
          {saving ? '正在保存…' : '保存并开始训练'}
        </button>
      </form>
    </main>
  );
}
