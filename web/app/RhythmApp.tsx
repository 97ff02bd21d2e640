import { TrendChart } from './result/TrendChart';
import { Suspense, lazy, useCallback, useEffect, useMemo, useState } from 'react';
import appIcon from '../assets/images/rhythm-app-icon.svg';
import { isAdmin } from '../accounts/accountStore';
import AccountsView from '../accounts/AccountsView';
import AgreementGate from '../accounts/AgreementGate';
import { hasAcceptedAgreement } from '../accounts/agreement';
import { APP_VERSION } from '../lib/config';
import { isDesktopShell } from '../host/bridge';
import SignInScreen from '../accounts/SignInScreen';
import StorageIssueBanner from './StorageIssueBanner';
import { DEFAULT_BPM } from '../lib/tempo';
import { noFigures } from '../records/startSummary';
import type { SessionRecord } from '../records/trainingTypes';
import { pausedTotalMs } from '../engine/pausedTotal';
import { isValidAssessmentRecord } from '../assessment';
import AppHeader from './AppHeader';
import { descriptorOf, gameDescriptors, isRhythmTask, isRhythmTaskOrLegacy } from './gameRegistry';
import HomeView from './HomeView';
import LeaderboardView from './LeaderboardView';
import LoadErrorBoundary from './LoadErrorBoundary';
import MembersView from './MembersView';
import { memberCountsOfSessions, memberCountsOfSummaries } from './memberCounts';
import type { FrameProps, ViewId } from './navigation';
import { OrgStudio } from './OrgStudio';
import { savePrescription } from './prescriptionStore';
import { buildPrescription, prescriptionHint, type PrescriptionItem } from './prescriptions';
import RecordsView from './RecordsView';
import ResultScreen from './ResultScreen';
import { activeParticipants, loadAccountBoardRecords, loadAccountPrescriptionRecords, participantRhythmSessions } from './rootData';
import { levelProgress } from './levels';
import { figuresOfRecords } from './roundFigures';
import { levelStart, replaySettings, taskStart } from './roundSettings';
import { withSaveTimeFields } from './saveTimeFields';
import TopBar from './TopBar';
import TrainingHost from './TrainingHost';
import TrainingSettingsView from './TrainingSettingsView';
import { ResultViewPrimer } from './result/ResultViewPrimer';
import { usePrescription } from './usePrescription';
import { useBoardRecords } from './useBoardRecords';
import { useLogRead } from './useLogRead';
import { usePendingStart, type PendingStart } from './usePendingStart';
import { useRecordsFigures } from './useRecordsFigures';
import { useRootStore } from './useRootStore';
import { useRoundMark } from './useRoundMark';
import { warmRecordFigures } from './warmRecordFigures';
import './RhythmApp.css';

function LoadingBlock({ text }: { text: string }) {
  return (
    <div className="rhythm-app-loading">
      <img className="rhythm-app-icon" src={appIcon} alt="" />
      {text}
    </div>
  );
}

const RhythmAssessment = lazy(() => import('../assessment/RhythmAssessment'));
const RhythmAssessmentReport = lazy(() => import('../assessment/RhythmAssessmentReport'));

/** The main interface's root: the whole front-end state, its gates and one view at a time. */
export default function RhythmApp() {
  const [view, setView] = useState<ViewId>('home');
  const {
    store, account, data, loaded, history, startFigures, selectedId, gameConfigs, soundMode: rhythmSoundMode, audioVolumes,
    session, storageIssue, saveFailed, resultFromRecords, playMode, smartTempo, earlier, records,
  } = useRootStore(setView);
  const { reload, logout, add, selectParticipant, setPlayMode, setSmartTempo, setRhythmSoundMode, setAudioVolumes, setGameConfig } = store;
  const [agreed, setAgreed] = useState(hasAcceptedAgreement);
  const [task, setTask] = useState('rhythm');
  const [level, setLevel] = useState(2);
  const [rhythmBpm, setRhythmBpm] = useState(DEFAULT_BPM);
  const [rhythmDuration, setRhythmDuration] = useState(60);
  const [rhythmLevel, setRhythmLevel] = useState<number>();
  const [adaptiveHint, setAdaptiveHint] = useState('');
  const prescription = usePrescription(selectedId);
  // In the shell the leaderboard reads only the newest part of the logs while the history is not loaded.
  const boardFromLogs = view === 'leaderboard' && !history && isDesktopShell();
  const board = useBoardRecords(boardFromLogs ? account : undefined, selectedId, loadAccountBoardRecords);
  const boardWithoutHistory = boardFromLogs && board.state !== 'whole';
  // The participants page counts each one's rounds from the summaries while the sessions are not read.
  const membersWithoutHistory = view === 'members' && !history && startFigures !== undefined;
  // The assessment and its report need no earlier rounds: it is played and saved with the sessions unread.
  const assessmentWithoutHistory = !history && (view === 'assessment' || (view === 'result' && isValidAssessmentRecord(session)));
  // Home's prescription box, too, reads only the participant's newest rounds while the history is not loaded.
  const ownPrescription = prescription?.participantId === selectedId ? prescription : null;
  const prescriptionFromLogs = view === 'home' && !history && isDesktopShell() && ownPrescription !== null;
  const readPrescribed = useMemo(
    () => (prescriptionFromLogs && account && ownPrescription ? () => loadAccountPrescriptionRecords(account, ownPrescription) : undefined),
    [prescriptionFromLogs, account, ownPrescription],
  );
  const prescribed = useLogRead(readPrescribed, '处方记录读取失败：');
  const prescriptionWithoutHistory = prescriptionFromLogs && (prescribed.state === 'reading' || prescribed.state === 'ready');
  const participantSessions = useMemo(() => participantRhythmSessions(data.sessions, selectedId), [data.sessions, selectedId]);
  const applyStart = ({ task: next, item }: PendingStart, sessions: SessionRecord[]) => {
    for (const game of gameDescriptors) {
      const fresh = game.config?.fresh;
      if (fresh) for (const { id } of game.tasks) setGameConfig(id, fresh);
    }
    setTask(next);
    setRhythmLevel(undefined);
    const start = taskStart(sessions, next, rhythmBpm, smartTempo);
    setRhythmBpm(item?.bpm ?? start.bpm);
    setLevel(item?.level ?? start.level);
    if (item) setRhythmDuration(item.seconds);
    setAdaptiveHint(item ? (prescription ? prescriptionHint(prescription, item) : `训练处方：${item.why}`) : start.hint);
    setView(descriptorOf(next)?.ownSetup ? 'training' : 'settings');
  };
  const pendingStart = usePendingStart(account, history, participantSessions, applyStart);
  // A game started from the logs' rounds shows its settings and plays while the history is read behind it.
  const { startRounds } = pendingStart;
  const startedFromLogs =
    !history &&
    startRounds !== undefined &&
    startRounds.task === task &&
    startRounds.participantId === selectedId &&
    (view === 'settings' || view === 'training');
  // A round played while the history is not read compares with the figures kept beside the log.
  const ownEarlier = !history && earlier?.participantId === selectedId ? earlier : undefined;
  const shownRecords = useRecordsFigures(view === 'records', { store, history, selectedId, earlier, records, participantSessions });
  const roundWithoutHistory =
    shownRecords.withoutHistory ||
    (ownEarlier !== undefined &&
      ownEarlier.state !== 'missing' &&
      (view === 'settings' || view === 'training' || (view === 'result' && !isValidAssessmentRecord(session))));
  const earlierReady =
    roundWithoutHistory && (view === 'records' ? shownRecords.ready : view !== 'result' || ownEarlier?.state === 'ready');
  const levels = useMemo(() => {
    if (history) return levelProgress(participantSessions, task);
    const fromSummaries = startRounds?.task === task && startRounds.participantId === selectedId ? startRounds.levels : undefined;
    // with the stars of the rounds saved since
    return levelProgress(ownEarlier?.saved ?? [], task, fromSummaries?.stars);
  }, [history, participantSessions, task, startRounds, selectedId, ownEarlier]);
  // Only the result view reads them (the history's are worked out ahead in slices, see warmRecordFigures).
  const resultHistory = useMemo(
    () => (view !== 'result' ? [] : history || !ownEarlier ? figuresOfRecords(participantSessions) : ownEarlier.figures),
    [view, history, ownEarlier, participantSessions],
  );
  // Home shows the summaries' figures; what else is on screen needs the sessions.
  const needsHistory =
    (view !== 'home' && !boardWithoutHistory && !membersWithoutHistory && !assessmentWithoutHistory && !roundWithoutHistory && !pendingStart.pending) ||
    pendingStart.needsWhole ||
    (view === 'home' && ownPrescription !== null && !prescriptionWithoutHistory);
  useEffect(() => {
    if (needsHistory && !history) store.needHistory();
  }, [needsHistory, history, account, store]);
  // Once per run of the page: see ResultViewPrimer.
  const [resultPrimed, setResultPrimed] = useState(false);
  const primeDone = useCallback(() => setResultPrimed(true), []);

  // every view starts at the top, whichever view the window was scrolled in before
  useEffect(() => {
    if (window.scrollX !== 0 || window.scrollY !== 0) window.scrollTo(0, 0);
  }, [view, task]);

  // What is on screen while the rounds it needs are read.
  const waiting =
    (pendingStart.pending || (!history && !startedFromLogs && !earlierReady)) && view !== 'home' && !membersWithoutHistory && !assessmentWithoutHistory;
  // Background work (the record upload, a read of the history) waits while a round or the assessment is on screen.
  const inRound = (view === 'training' || view === 'assessment') && !waiting;
  const endRound = useRoundMark(inRound);

  const active = useMemo(() => activeParticipants(data), [data]);
  const participant = active.find((p) => p.id === selectedId);

  const rhythmSessions = useMemo(() => data.sessions.filter((s) => isRhythmTaskOrLegacy(s.task)), [data.sessions]);
  // The result view compares a round with this history; its figures are ready before the round ends.
  const [figuresReady, setFiguresReady] = useState(false);
  useEffect(() => {
    setFiguresReady(false);
    return warmRecordFigures(participantSessions, () => setFiguresReady(true));
  }, [participantSessions]);

  // Its start level and tempo come from the participant's last rounds.
  const startTask = (next: string, item?: PrescriptionItem) => {
    const start = { task: next, participantId: selectedId, item };
    if (history) {
      applyStart(start, participantSessions);
      return;
    }
    pendingStart.begin(start);
    store.readEarlier(selectedId);
    setView(descriptorOf(next)?.ownSetup ? 'training' : 'settings');
  };

  const openPrescriptionItem = (item: PrescriptionItem) => {
    setPlayMode('free');
    startTask(item.task, item);
  };

  const startLevelMode = (n: number, levelTask: string = task) => {
    const row = levelStart(n);
    if (!row) return;
    setTask(levelTask);
    setRhythmBpm(row.rhythmBpm);
    setLevel(row.level);
    setRhythmDuration(row.rhythmDuration);
    setRhythmLevel(row.rhythmLevel);
    setView('training');
  };

  const saveSession = (record: SessionRecord) => {
    endRound(); // the round is over; saving it may wait on the history being read
    return store.save(withSaveTimeFields(record, { rhythmLevel, pausedTotalMs }));
  };

  const replaySession = (adjust: boolean) => {
    if (!session) return;
    if (isRhythmTask(session.task)) {
      const replay = replaySettings(session, adjust);
      setTask(replay.task);
      setLevel(replay.level);
      setRhythmLevel(replay.rhythmLevel);
      if (replay.rhythmBpm !== undefined) setRhythmBpm(replay.rhythmBpm);
      if (replay.rhythmDuration !== undefined) setRhythmDuration(replay.rhythmDuration);
      const replayed = descriptorOf(session.task)?.config?.replay;
      if (replayed) setGameConfig(session.task, (current: unknown) => replayed(session, current));
    }
    setView(adjust ? 'settings' : 'training');
  };

  const nextGameLevel = () => {
    const nextLevel = session && descriptorOf(session.task)?.config?.nextLevel;
    if (!session || !nextLevel) return;
    setGameConfig(session.task, (current: unknown) => nextLevel(session, current));
    setTask(session.task); // a round opened from the records may not be of the current task
    setView('settings');
  };

  if (!loaded) return <LoadingBlock text="正在读取账号和节奏训练数据…" />;
  if (!agreed) return <AgreementGate onAgree={() => setAgreed(true)} />;
  if (!account) return <SignInScreen complete={store.signIn} />;

  const admin = isAdmin(account);
  const goHome = () => setView('home');
  const frame: FrameProps = {
    participants: active,
    selectedId,
    selectParticipant,
    account,
    logout: () => void logout(),
    go: setView,
  };
  const topBar = (mode: 'home' | 'settings') => <TopBar {...frame} mode={mode} back={goHome} />;
  const reportActive = view === 'result' && isValidAssessmentRecord(session);
  const shellClass = ['rhythm-app-shell', reportActive && 'rhythm-report-active', (view === 'members' || view === 'accounts') && 'rp-dark-shell']
    .filter(Boolean)
    .join(' ');
  const withHeader = view === 'members' || view === 'accounts' || view === 'result';

  const renderView = () => {
    if (view === 'leaderboard' && boardWithoutHistory) {
      if (board.state === 'reading') return <LoadingBlock text="正在读取排行榜…" />;
      if (board.state === 'failed') return <LoadingBlock text="排行榜读取失败，请稍后再试" />;
      if (board.state === 'ready') {
        const { sessions, choiceSessions } = board.records;
        return (
          <LeaderboardView participants={data.participants} sessions={sessions} choiceSessions={choiceSessions} selectedId={selectedId} topBar={topBar('settings')} />
        );
      }
    }
    if (waiting) return <LoadingBlock text="正在读取训练记录…" />;
    switch (view) {
      case 'home':
        return (
          <HomeView
            participant={participant}
            sessions={participantSessions}
            figures={history ? undefined : (startFigures?.get(selectedId) ?? noFigures)}
            topBar={topBar('home')}
            openMembers={() => setView('members')}
            start={startTask}
            startAssessment={() => setView('assessment')}
            openRecords={() => setView('records')}
            openLeaderboard={() => setView('leaderboard')}
            prescription={history || prescribed.state === 'ready' ? ownPrescription : null}
            prescriptionSessions={!history && prescribed.state === 'ready' ? prescribed.records : undefined}
            openPrescribed={openPrescriptionItem}
          />
        );
      case 'members':
        return (
          <MembersView
            participants={active}
            counts={membersWithoutHistory && startFigures ? memberCountsOfSummaries(startFigures) : memberCountsOfSessions(data.sessions)}
            selectedId={selectedId}
            select={(id) => {
              selectParticipant(id);
              setView('home');
            }}
            add={add}
          />
        );
      case 'accounts':
        return admin ? (
          <div className="rhythm-accounts-page">
            <OrgStudio />
            <AccountsView current={account} changed={async () => void (await reload())} />
          </div>
        ) : null;
      case 'settings':
        if (!participant) return null;
        if (descriptorOf(task)?.ownSetup) break;
        return (
          <TrainingSettingsView
            task={task}
            gameConfig={gameConfigs[task]}
            setGameConfig={(change) => setGameConfig(task, change)}
            level={level}
            setLevel={setLevel}
            rhythmBpm={rhythmBpm}
            setRhythmBpm={setRhythmBpm}
            rhythmDuration={rhythmDuration}
            setRhythmDuration={setRhythmDuration}
            rhythmSoundMode={rhythmSoundMode}
            setRhythmSoundMode={setRhythmSoundMode}
            audioVolumes={audioVolumes}
            setAudioVolumes={setAudioVolumes}
            start={() => {
              setRhythmLevel(undefined);
              setView('training');
            }}
            topBar={topBar('settings')}
            playMode={playMode}
            setPlayMode={setPlayMode}
            smartTempo={smartTempo}
            setSmartTempo={setSmartTempo}
            adaptiveHint={adaptiveHint}
            levels={levels}
            startLevel={(n) => startLevelMode(n)}
          />
        );
      case 'training':
        break;
      case 'result':
        if (!participant || !session) return null;
        if (isValidAssessmentRecord(session)) {
          return (
            <RhythmAssessmentReport
              participant={participant}
              session={session}
              saveFailed={saveFailed}
              onRetry={() => setView('assessment')}
              onRetrySave={() => void saveSession(session)}
              onDone={goHome}
              onRecords={resultFromRecords ? () => setView('records') : undefined}
              onPrescribe={(profile) => {
                savePrescription(buildPrescription(participant.id, profile));
                goHome();
              }}
            />
          );
        }
        return (
          <ResultScreen
            participant={participant}
            session={session}
            history={resultHistory}
            saveFailed={saveFailed}
            nextGameLevel={nextGameLevel}
            nextRhythmLevel={(n) => startLevelMode(n, session.task)}
            replay={() => replaySession(false)}
            again={() => replaySession(true)}
            done={goHome}
            backToRecords={resultFromRecords ? () => setView('records') : undefined}
          />
        );
      case 'assessment':
        if (!participant) return null;
        return (
          <RhythmAssessment
            participant={participant}
            initialAssessment={isValidAssessmentRecord(session) && session.participantId === participant.id ? session.rhythmAssessment : undefined}
            soundMode={rhythmSoundMode}
            volume={audioVolumes.music}
            onComplete={(record) => void saveSession(record)}
            onCancel={goHome}
          />
        );
      case 'records':
        if (!participant || !shownRecords.figures) return null;
        return (
          <RecordsView
            participantName={participant.name}
            figures={shownRecords.figures}
            topBar={topBar('settings')}
            openSession={store.openRound}
            openLeaderboard={() => setView('leaderboard')}
            StageChart={TrendChart}
          />
        );
      case 'leaderboard':
        return <LeaderboardView participants={data.participants} sessions={rhythmSessions} selectedId={selectedId} topBar={topBar('settings')} />;
    }
    // The training view, and the drive game's own set-up in place of the settings view.
    if (!participant) return null;
    return (
      <TrainingHost
        task={task}
        participantId={participant.id}
        gameConfig={gameConfigs[task]}
        level={level}
        rhythmBpm={rhythmBpm}
        rhythmDuration={rhythmDuration}
        rhythmSoundMode={rhythmSoundMode}
        audioVolumes={audioVolumes}
        cancel={() => setView(descriptorOf(task)?.ownSetup ? 'home' : 'settings')}
        save={(record) => void saveSession(record)}
      />
    );
  };

  return (
    <div className={shellClass}>
      {storageIssue && <StorageIssueBanner issue={storageIssue} onClose={store.closeStorageIssue} />}
      {withHeader && <AppHeader {...frame} view={view} />}
      <Suspense fallback={<LoadingBlock text="正在打开训练场景…" />}>
        <LoadErrorBoundary key={view} home={goHome}>
          {renderView()}
        </LoadErrorBoundary>
      </Suspense>
      {view === 'home' && <span className="app-version-badge">v{APP_VERSION}</span>}
      {view === 'home' && participant && figuresReady && !resultPrimed && isDesktopShell() && (
        <ResultViewPrimer participant={participant} history={participantSessions} done={primeDone} />
      )}
    </div>
  );
}
