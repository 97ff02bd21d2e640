// The views of the main interface: a state string, not an address.
import type { Account } from '../accounts/authTypes';
import type { Participant } from '../records/trainingTypes';

export type ViewId = 'home' | 'members' | 'accounts' | 'settings' | 'training' | 'assessment' | 'result' | 'records' | 'leaderboard';

/** What the header and the top bar get from the root. */
export interface FrameProps {
  participants: Participant[];
  selectedId: string;
  selectParticipant: (id: string) => void;
  account: Account;
  logout: () => void;
  go: (view: ViewId) => void;
}
