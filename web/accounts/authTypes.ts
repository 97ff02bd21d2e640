export type Role = 'student' | 'staff' | 'superadmin';

/** A local account of this computer. */
export interface Account {
  id: string;
  /** Normalised phone number, the sign-in name; absent in some stored data. */
  phone?: string;
  name: string;
  role: Role;
  /** 64 lowercase hex characters; without it the account cannot sign in. */
  passwordHash?: string;
  /** 32 lowercase hex characters. */
  salt?: string;
  createdAt: string;
}

export interface AuthState {
  accounts: Account[];
  currentAccountId?: string;
}
