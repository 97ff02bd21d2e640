import { scoreRecord, uploadNameOf } from '../app/gameRegistry';
import { act, render } from '@testing-library/react';
import { StrictMode } from 'react';
import { listAccounts } from '../accounts/accountStore';
import { hasAcceptedAgreement } from '../accounts/agreement';
import { isRoundRunning } from '../lib/roundActivity';
import * as trainingData from '../records/trainingData';
import CloudRecordSync, { SYNC_INTERVAL_MS, syncDependencies } from './CloudRecordSync';
import { postJson } from './postJson';
import { syncRecordsOnce, type SyncResult } from './syncRecordsOnce';
import { syncedSessionStore } from './syncedSessionStore';
import { getUploadToken } from './uploadToken';

const tasks = { taskName: uploadNameOf, score: scoreRecord };

vi.mock('./syncRecordsOnce', async (original) => ({
  ...(await original<typeof import('./syncRecordsOnce')>()),
  syncRecordsOnce: vi.fn(),
}));

const pass = vi.mocked(syncRecordsOnce);
const empty: SyncResult = { uploaded: 0, pending: 0, noPhone: 0, error: null };
let finishers: Array<(failure?: Error) => void> = [];

/** Ends every pass still running, the oldest first. */
async function finishPasses(failure?: Error) {
  await act(async () => {
    for (const finish of finishers) finish(failure);
    finishers = [];
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  pass.mockReset();
  pass.mockImplementation(
    () =>
      new Promise<SyncResult>((resolve, reject) => {
        finishers.push((failure) => (failure ? reject(failure) : resolve(empty)));
      }),
  );
});

afterEach(async () => {
  await finishPasses();
  vi.useRealTimers();
});

async function tick(ms = SYNC_INTERVAL_MS) {
  await act(() => vi.advanceTimersByTimeAsync(ms));
}

describe('CloudRecordSync', () => {
  it('renders nothing and schedules nothing without a server', async () => {
    const { container } = render(<CloudRecordSync server="" appVersion="0.159.0" tasks={tasks} />);
    expect(container).toBeEmptyDOMElement();
    expect(vi.getTimerCount()).toBe(0);
    await tick(10 * SYNC_INTERVAL_MS);
    expect(pass).not.toHaveBeenCalled();
  });

  it('runs a pass at mount and another every 120 seconds', async () => {
    const { container } = render(<CloudRecordSync server="https://records.example" appVersion="0.159.0" tasks={tasks} />);
    expect(container).toBeEmptyDOMElement();
    expect(pass).toHaveBeenCalledTimes(1);
    expect(pass.mock.calls[0][0]).toMatchObject({ server: 'https://records.example', appVersion: '0.159.0' });
    await finishPasses();
    await tick(SYNC_INTERVAL_MS - 1);
    expect(pass).toHaveBeenCalledTimes(1);
    await tick(1);
    expect(pass).toHaveBeenCalledTimes(2);
    await finishPasses();
    await tick();
    expect(pass).toHaveBeenCalledTimes(3);
  });

  it('drops a tick that falls into a running pass', async () => {
    render(<CloudRecordSync server="https://records.example" appVersion="0.159.0" tasks={tasks} />);
    await tick();
    expect(pass).toHaveBeenCalledTimes(1);
    await finishPasses();
    await tick(SYNC_INTERVAL_MS - 1);
    expect(pass).toHaveBeenCalledTimes(1);
    await tick(1);
    expect(pass).toHaveBeenCalledTimes(2);
  });

  it('runs one schedule under strict mode', async () => {
    render(
      <StrictMode>
        <CloudRecordSync server="https://records.example" appVersion="0.159.0" tasks={tasks} />
      </StrictMode>,
    );
    expect(pass).toHaveBeenCalledTimes(1);
    await finishPasses();
    await tick();
    expect(pass).toHaveBeenCalledTimes(2);
    expect(vi.getTimerCount()).toBe(1);
  });

  it('swallows a failed pass and tries again on the next tick', async () => {
    render(<CloudRecordSync server="https://records.example" appVersion="0.159.0" tasks={tasks} />);
    await finishPasses(new Error('boom'));
    await tick();
    expect(pass).toHaveBeenCalledTimes(2);
  });

  it('starts afresh when the server changes and stops when unmounted', async () => {
    const view = render(<CloudRecordSync server="https://a.example" appVersion="0.159.0" tasks={tasks} />);
    await finishPasses();
    await tick(SYNC_INTERVAL_MS / 2);
    view.rerender(<CloudRecordSync server="https://b.example" appVersion="0.159.0" tasks={tasks} />);
    expect(pass).toHaveBeenCalledTimes(2);
    expect(pass.mock.calls[1][0]).toMatchObject({ server: 'https://b.example' });
    await finishPasses();
    await tick(SYNC_INTERVAL_MS / 2);
    expect(pass).toHaveBeenCalledTimes(2);
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
    await tick(10 * SYNC_INTERVAL_MS);
    expect(pass).toHaveBeenCalledTimes(2);
  });
});

describe('syncDependencies', () => {
  it('reads the sessions to send from the training-data store', async () => {
    const unsent = vi.spyOn(trainingData, 'loadUnsentSessions').mockResolvedValue({} as never);
    const wanted = (s: { id: string }) => s.id === 's2';
    await syncDependencies('https://records.example', '0.159.0', tasks).unsent(['a'], wanted);
    expect(unsent.mock.calls[0]).toEqual([['a'], wanted]);
    unsent.mockRestore();
  });

  it('wires the pass to the stores, the scoring, the token and the transport', () => {
    expect(syncDependencies('https://records.example', '0.159.0', tasks)).toEqual({
      server: 'https://records.example',
      appVersion: '0.159.0',
      consented: hasAcceptedAgreement,
      roundRunning: isRoundRunning,
      getToken: getUploadToken,
      accounts: listAccounts,
      unsent: expect.any(Function),
      taskName: uploadNameOf,
      score: scoreRecord,
      synced: syncedSessionStore,
      post: postJson,
    });
  });
});
